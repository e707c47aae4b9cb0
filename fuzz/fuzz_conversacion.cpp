// SPDX-License-Identifier: GPL-3.0-or-later
// The conversation file reader: bytes in, messages out. Read from its end a page at a time,
// the file must give exactly what reading it whole gives. The same bytes also give a file
// that a message is appended to by the program's own append rule, on a file in memory
// that may refuse to be read or run out of room anywhere: a failed append leaves the file
// as it was; after one that worked, what the file held reads as before, followed by the
// message.
#include "archivochat.h"
#include "comprobar.h"
#include "conversacion.h"

#include <QBuffer>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>

namespace {

bool mismosMensajes(const MensajeGuardado &a, const MensajeGuardado &b)
{
    return a.esPropio == b.esPropio && a.hora == b.hora && a.texto == b.texto;
}

class ArchivoEnMemoria : public ArchivoAbierto
{
public:
    QByteArray bytes;
    bool legible = true;
    qint64 caben = 0; // bytes the disk still takes
    qint64 porEscritura = 1; // the most one write takes, as a short write does
    bool fallaVolcado = false;

    qint64 tamano() override { return bytes.size(); }
    int byteEn(qint64 posicion) override
    {
        comprobar(posicion >= 0 && posicion < bytes.size(), "reads inside the file");
        return legible ? uchar(bytes.at(posicion)) : -1;
    }
    qint64 escribir(const char *datos, qint64 cantidad) override
    {
        comprobar(cantidad > 0, "writes something");
        if (caben == 0)
            return -1;
        const qint64 hechos = std::min({ cantidad, caben, porEscritura });
        bytes.append(datos, hechos);
        caben -= hechos;
        return hechos;
    }
    bool volcar() override { return !fallaVolcado; }
    bool truncar(qint64 tamano) override
    {
        comprobar(tamano >= 0 && tamano <= bytes.size(), "truncates, never extends");
        bytes.truncate(tamano);
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t tamano)
{
    const QByteArray entero
        = QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), qsizetype(tamano));
    const QList<MensajeGuardado> mensajes = leerConversacion(entero);
    comprobar(mensajes.size() <= entero.count('\n') + entero.count('\r') + 1,
        "no more messages than lines");

    QByteArray copia = entero;
    QBuffer dispositivo(&copia);
    dispositivo.open(QIODevice::ReadOnly);
    LectorDesdeElFinal lector(&dispositivo);
    const qsizetype pagina = qsizetype(tamano % 7) + 1;
    QList<MensajeGuardado> desdeElFinal;
    while (!lector.alPrincipio()) {
        const QList<MensajeGuardado> leidos = lector.anteriores(pagina);
        comprobar(!leidos.isEmpty() && leidos.size() <= pagina, "a page holds what is asked");
        desdeElFinal = leidos + desdeElFinal;
    }
    comprobar(desdeElFinal.size() == mensajes.size(), "as many messages from the end");
    for (qsizetype i = 0; i < mensajes.size(); ++i)
        comprobar(mismosMensajes(desdeElFinal[i], mensajes[i]), "the same messages from the end");

    FuzzedDataProvider datos(bytes, tamano);
    const bool esPropio = datos.ConsumeBool();
    const QString texto = QString::fromStdString(datos.ConsumeRandomLengthString(256));
    ArchivoEnMemoria archivo;
    archivo.legible = datos.ConsumeIntegralInRange(0, 7) != 0;
    const bool sinLimite = datos.ConsumeBool();
    archivo.caben = sinLimite ? 1 << 20 : datos.ConsumeIntegralInRange(0, 300);
    archivo.porEscritura = datos.ConsumeIntegralInRange(1, 1 << 20);
    archivo.fallaVolcado = datos.ConsumeIntegralInRange(0, 7) == 0;
    const std::string resto = datos.ConsumeRemainingBytesAsString();
    const QByteArray previo(resto.data(), qsizetype(resto.size()));
    archivo.bytes = previo;

    const QDateTime hora(QDate(2024, 3, 5), QTime(9, 7, 41));
    const QByteArray linea = lineaConversacion(esPropio, hora, texto).toUtf8();
    const bool guardado = agregarLinea(archivo, linea);
    if (!guardado) {
        comprobar(archivo.bytes == previo, "a failed append leaves the file as it was");
        comprobar(archivo.fallaVolcado || !sinLimite, "only a full disk or a flush fails");
        return 0;
    }
    // A line end first when the file ends in a torn line, unless it cannot be read.
    const bool separa = archivo.legible && !previo.isEmpty() && !previo.endsWith('\n');
    comprobar(archivo.bytes == previo + (separa ? "\n" : "") + linea,
        "the line appended, after a line end when the last line was torn");
    if (!archivo.legible && !previo.isEmpty() && !previo.endsWith('\n'))
        return 0;

    const QList<MensajeGuardado> antes = leerConversacion(previo);
    const QList<MensajeGuardado> despues = leerConversacion(archivo.bytes);
    comprobar(despues.size() > antes.size(), "the appended message is there");
    for (qsizetype i = 0; i < antes.size(); ++i)
        comprobar(mismosMensajes(antes[i], despues[i]), "what the file held reads as before");
    const MensajeGuardado &nuevo = despues[antes.size()];
    comprobar(nuevo.esPropio == esPropio, "the appended message keeps its sender");
    comprobar(nuevo.hora == hora, "the appended message keeps its time");
    comprobar(despues.size() == antes.size() + 1, "one message appended");
    comprobar(nuevo.texto == textoConSaltosUnificados(texto), "the appended text reads back whole");
    comprobar(
        linea.indexOf('\n') == linea.size() - 1 && !linea.contains('\r'), "a message is one line");
    return 0;
}
