// SPDX-License-Identifier: GPL-3.0-or-later
// The conversation file reader: bytes in, messages out. Read from its end a page at a time,
// the file must give exactly what reading it whole gives. The same bytes also give a file
// that a message is appended to, as the chat window appends: what the file held must read
// as before, followed by the message.
#include "comprobar.h"
#include "conversacion.h"

#include <QBuffer>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

bool mismosMensajes(const MensajeGuardado &a, const MensajeGuardado &b)
{
    return a.esPropio == b.esPropio && a.hora == b.hora && a.texto == b.texto;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t tamano)
{
    const QByteArray entero
        = QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), qsizetype(tamano));
    const QList<MensajeGuardado> mensajes = leerConversacion(entero);
    comprobar(mensajes.size() <= entero.count('\n') + 1, "no more messages than lines");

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
    const std::string resto = datos.ConsumeRemainingBytesAsString();
    const QByteArray previo(resto.data(), qsizetype(resto.size()));

    // As the send appends: a line end first when the file ends in a torn line.
    const QDateTime hora(QDate(2024, 3, 5), QTime(9, 7, 41));
    QByteArray archivo = previo;
    if (!archivo.isEmpty() && !archivo.endsWith('\n'))
        archivo += '\n';
    archivo += lineaConversacion(esPropio, hora, texto).toUtf8();

    const QList<MensajeGuardado> antes = leerConversacion(previo);
    const QList<MensajeGuardado> despues = leerConversacion(archivo);
    comprobar(despues.size() > antes.size(), "the appended message is there");
    for (qsizetype i = 0; i < antes.size(); ++i)
        comprobar(mismosMensajes(antes[i], despues[i]), "what the file held reads as before");
    const MensajeGuardado &nuevo = despues[antes.size()];
    comprobar(nuevo.esPropio == esPropio, "the appended message keeps its sender");
    comprobar(nuevo.hora == hora, "the appended message keeps its time");
    comprobar(despues.size() == antes.size() + 1, "one message appended");
    comprobar(nuevo.texto == textoConSaltosUnificados(texto), "the appended text reads back whole");
    const QString linea = lineaConversacion(esPropio, hora, texto);
    comprobar(linea.indexOf(u'\n') == linea.size() - 1 && !linea.contains(u'\r'),
        "a message is one line");
    return 0;
}
