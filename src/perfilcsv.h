#ifndef PERFILCSV_H
#define PERFILCSV_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// One accepted data row of the profile file, converted column by column.
// Plain data: the photo is decoded later, by the Usuario made from it.
struct FilaPerfil
{
    QString nombre;
    QString carrera;
    int edad = 0;
    bool dioLike = false;
    QStringList intereses;
    QString imagen;
};

// Columns are found by position; a row needs this many fields.
inline constexpr int camposPorFila = 6;

// Splits one line at every separator outside quotes. A field that begins with a
// double quote runs to its closing quote, and a doubled quote inside stands for one.
QStringList dividirCampos(QStringView linea, QChar separador = u',');

// Converts the fields of one data row; nothing when it has fewer than six.
std::optional<FilaPerfil> convertirFila(const QStringList &campos);

// The profile file's bytes as the loader sees them: UTF-8, a byte-order mark skipped.
QString decodificarArchivoPerfiles(const QByteArray &bytes);

// Every accepted row of a whole profile file, in file order; the first line is
// the header and is skipped whatever it holds.
QList<FilaPerfil> leerPerfiles(const QByteArray &bytes);

#endif
