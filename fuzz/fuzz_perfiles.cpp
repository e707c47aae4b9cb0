// SPDX-License-Identifier: GPL-3.0-or-later
// The profile file reader: a whole file's bytes in, rows out. The text they decode to,
// saved again as UTF-16 (either byte order) or with CR-only line ends, must give the same
// rows and the same rows skipped. The same bytes also make rows of six fields that are
// written out quoted, as a spreadsheet would, and those the converter takes must read back
// field for field. The text told about a reading is built for every input.
#include "comprobar.h"
#include "datosdeprueba.h"
#include "perfilcsv.h"

#include <QStringEncoder>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

// No photo exists, so that a run depends on the input alone.
bool ningunaFoto(const QString &)
{
    return false;
}

LecturaPerfiles leer(const QByteArray &bytes)
{
    return leerPerfilesConRecuento(bytes, ningunaFoto);
}

void comprobarFila(const FilaPerfil &fila)
{
    comprobar(fila.nombre == fila.nombre.trimmed(), "name trimmed");
    comprobar(fila.carrera == fila.carrera.trimmed(), "degree trimmed");
    comprobar(fila.imagen == fila.imagen.trimmed(), "photo path trimmed");
    comprobar(!fila.intereses.isEmpty(), "interests keep at least one (maybe empty) entry");
    for (const QString &interes : fila.intereses) {
        comprobar(interes == interes.trimmed(), "interest trimmed");
        comprobar(!interes.contains(u'"'), "no double quote in an interest");
        comprobar(!interes.contains(u';'), "no ';' in an interest");
    }
}

void comprobarMismaLectura(const LecturaPerfiles &una, const LecturaPerfiles &otra)
{
    comprobar(una.lineasDeDatos == otra.lineasDeDatos, "the same data lines");
    comprobar(una.filas.size() == otra.filas.size(), "the same rows");
    comprobar(una.omitidas.size() == otra.omitidas.size(), "the same rows skipped");
    for (qsizetype i = 0; i < una.omitidas.size(); ++i)
        comprobar(una.omitidas[i].linea == otra.omitidas[i].linea
                && una.omitidas[i].motivo == otra.omitidas[i].motivo,
            "skipped on the same line for the same reason");
    for (qsizetype i = 0; i < una.filas.size(); ++i) {
        const FilaPerfil &a = una.filas[i];
        const FilaPerfil &b = otra.filas[i];
        comprobar(a.nombre == b.nombre && a.carrera == b.carrera && a.edad == b.edad
                && a.dioLike == b.dioLike && a.intereses == b.intereses && a.imagen == b.imagen,
            "the same fields");
    }
}

QByteArray utf16ConMarca(const QString &texto, QStringConverter::Encoding orden)
{
    return QStringEncoder(orden, QStringConverter::Flag::WriteBom).encode(texto);
}

// The file's text saved again in one of the other forms the reader takes, chosen by the
// input's size (one more read per input, not four): UTF-16 in either byte order, or every
// line end as CR alone, in UTF-16 or UTF-8.
void otraForma(const QString &texto, const LecturaPerfiles &lectura, size_t eleccion)
{
    const auto orden = eleccion % 2 ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
    // CR-only is the same file only when each CR in it ended a line, and it has lines.
    QString soloCr = texto;
    soloCr.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (eleccion % 4 < 2 || !soloCr.contains(u'\n') || soloCr.contains(u'\r')) {
        comprobarMismaLectura(lectura, leer(utf16ConMarca(texto, orden)));
        return;
    }
    soloCr.replace(u'\n', u'\r');
    // UTF-8 gets a byte-order mark in front, so that one the text begins with stays text.
    if (eleccion % 4 == 2 && soloCr.isValidUtf16())
        comprobarMismaLectura(lectura, leer("\xEF\xBB\xBF" + soloCr.toUtf8()));
    else
        comprobarMismaLectura(lectura, leer(utf16ConMarca(soloCr, orden)));
}

QString entreComillas(QString campo)
{
    campo.replace(u'"', QStringLiteral("\"\""));
    return u'"' + campo + u'"';
}

void idaYVuelta(FuzzedDataProvider &datos)
{
    QList<QStringList> escritas;
    QString archivo = QString::fromLatin1(cabeceraPerfiles) + QStringLiteral("\r\n");
    while (datos.remaining_bytes() > 0 && escritas.size() < 8) {
        QStringList campos;
        for (int i = 0; i < camposPorFila; ++i)
            campos << QString::fromStdString(datos.ConsumeRandomLengthString(64));
        QStringList citados;
        for (const QString &campo : std::as_const(campos))
            citados << entreComillas(campo);
        archivo += citados.join(u',') + QStringLiteral("\r\n");
        escritas << campos;
    }

    const QList<FilaPerfil> filas = leer(archivo.toUtf8()).filas;
    QList<FilaPerfil> esperadas;
    for (QStringList esperados : std::as_const(escritas)) {
        // A line break inside a cell reads as LF whatever the file's line ends.
        for (QString &campo : esperados)
            campo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // An Edad or DioLike it cannot read, or every cell empty: no profile.
        if (const std::optional<FilaPerfil> esperada = convertirFila(esperados))
            esperadas << *esperada;
    }
    comprobar(filas.size() == esperadas.size(), "every quoted row the converter takes reads back");
    for (qsizetype i = 0; i < filas.size(); ++i) {
        const FilaPerfil *esperada = &esperadas[i];
        comprobar(filas[i].nombre == esperada->nombre, "name reads back");
        comprobar(filas[i].carrera == esperada->carrera, "degree reads back");
        comprobar(filas[i].edad == esperada->edad, "age reads back");
        comprobar(filas[i].dioLike == esperada->dioLike, "DioLike reads back");
        comprobar(filas[i].intereses == esperada->intereses, "interests read back");
        comprobar(filas[i].imagen == esperada->imagen, "photo path reads back");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t tamano)
{
    // Raw data, not terminated: a read past the end is an ASan report.
    const QByteArray archivo
        = QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), qsizetype(tamano));
    const LecturaPerfiles lectura = leer(archivo);
    comprobar(lectura.filas.size() <= lectura.lineasDeDatos, "no more rows than data lines");
    for (const FilaPerfil &fila : lectura.filas)
        comprobarFila(fila);
    const QString aviso = avisoDeLectura(lectura, QStringLiteral("usuarios.csv"));
    comprobar(lectura.noEsTexto.isEmpty() || (lectura.filas.isEmpty() && !aviso.isEmpty()),
        "what is no text gives no row, and is told");
    if (lectura.noEsTexto.isEmpty())
        otraForma(decodificarArchivoPerfiles(archivo), lectura, tamano);

    FuzzedDataProvider datos(bytes, tamano);
    idaYVuelta(datos);
    return 0;
}
