// SPDX-License-Identifier: GPL-3.0-or-later
// The profile file reader: a whole file's bytes in, rows out. The same bytes also make
// rows of six fields that are written out quoted, as a spreadsheet would, and must read
// back field for field.
#include "comprobar.h"
#include "perfilcsv.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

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

QString entreComillas(QString campo)
{
    campo.replace(u'"', QStringLiteral("\"\""));
    return u'"' + campo + u'"';
}

void idaYVuelta(FuzzedDataProvider &datos)
{
    QList<QStringList> escritas;
    QString archivo = QStringLiteral("Nombre,Carrera,Edad,DioLike,Intereses,Imagen\r\n");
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

    const QList<FilaPerfil> filas = leerPerfiles(archivo.toUtf8());
    comprobar(filas.size() == escritas.size(), "every quoted row reads back");
    for (qsizetype i = 0; i < filas.size(); ++i) {
        QStringList esperados = escritas[i];
        // A line break inside a cell reads as LF whatever the file's line ends.
        for (QString &campo : esperados)
            campo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const std::optional<FilaPerfil> esperada = convertirFila(esperados);
        comprobar(esperada.has_value(), "six fields convert");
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
    const LecturaPerfiles lectura = leerArchivoPerfiles(archivo);
    comprobar(lectura.filas.size() <= lectura.lineasDeDatos, "no more rows than data lines");
    for (const FilaPerfil &fila : lectura.filas)
        comprobarFila(fila);

    FuzzedDataProvider datos(bytes, tamano);
    idaYVuelta(datos);
    return 0;
}
