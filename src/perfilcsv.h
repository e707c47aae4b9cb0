// SPDX-License-Identifier: GPL-3.0-or-later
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

// What a whole profile file gave: its accepted rows, in file order, and how many data
// lines it had (records after the header, empty lines not counted), so that a file whose
// lines all lack columns can be told from one that holds no data at all.
struct LecturaPerfiles
{
    QList<FilaPerfil> filas;
    int lineasDeDatos = 0;
};

// Splits the first record of `texto` at every separator outside quotes. A field that
// begins with a double quote runs to its closing quote, line ends included, and a doubled
// quote inside stands for one; a quote never closed runs to the end of the text. A double
// quote anywhere else is plain text.
QStringList dividirCampos(QStringView texto, QChar separador = u',');

// Converts the fields of one data row; nothing when it has fewer than six.
std::optional<FilaPerfil> convertirFila(const QStringList &campos);

// Windows-1252, the legacy encoding spreadsheets on Windows save CSV in.
QString decodificarWindows1252(const QByteArray &bytes);

// The profile file's bytes as the loader sees them: UTF-16 (little or big endian) behind
// its byte-order mark; else UTF-8 (a byte-order mark skipped) when they are valid UTF-8,
// Windows-1252 otherwise.
QString decodificarArchivoPerfiles(const QByteArray &bytes);

// Text with no LF at all has its line ends as CR alone, as some spreadsheets on macOS
// save CSV: every CR becomes LF. Text holding an LF comes back as it was.
QString finesDeLineaSoloCr(QString texto);

// The field separator of a decoded profile file: ';' when its header, read with ',',
// comes out as one field that holds a ';' (no comma outside quotes), as spreadsheets in
// Spanish and other locales save; ',' otherwise.
QChar separadorDeCampos(QStringView texto);

// A whole profile file, decoded and with its line ends found as above: the first record
// is the header and is skipped whatever it holds; records may span lines through quoted
// fields. Gives the accepted rows and the count of data lines, which tells the loader why
// a file gave no profile.
LecturaPerfiles leerPerfilesConRecuento(const QByteArray &bytes);

// Where the program reads its profiles from: datos/usuarios.csv beside the executable.
QString rutaArchivoPerfilesJuntoAlPrograma();

// The same reading, the accepted rows alone.
QList<FilaPerfil> leerPerfiles(const QByteArray &bytes);

#endif
