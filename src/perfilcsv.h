// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PERFILCSV_H
#define PERFILCSV_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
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

// Moved in memory as its bytes, as its QStrings are: a list of 100,000 grows without a copy.
Q_DECLARE_TYPEINFO(FilaPerfil, Q_RELOCATABLE_TYPE);

// Columns are found by position; a row needs this many fields.
inline constexpr int camposPorFila = 6;

// Why a data row gave no profile.
enum class MotivoOmision {
    Columnas, // fewer than six cells, or more with a sixth that names no file
    Valor, // an Edad or DioLike the program cannot read
    Vacia, // every cell empty, as a sheet leaves between rows
};

struct FilaOmitida
{
    int linea = 0; // the line of the file the row begins on, the header being line 1
    MotivoOmision motivo = MotivoOmision::Columnas;
    int campos = 0;
    QString columna; // for a value: which column, and what it held
    QString valor;
    // More than six cells and a sixth that names no file: most likely a cell that holds
    // the separator and was saved without quotes.
    bool separadorSinComillas = false;
};

// What a whole profile file gave: its accepted rows, in file order; how many data lines it
// had (records after the header, empty lines and rows of empty cells not counted), so that
// a file whose lines all lack columns can be told from one that holds no data at all; the
// rows skipped and why; and, for a file that is no text at all, what it looks like.
struct LecturaPerfiles
{
    QList<FilaPerfil> filas;
    int lineasDeDatos = 0;
    QList<FilaOmitida> omitidas;
    QChar separador = u',';
    QString noEsTexto; // e.g. "una hoja de cálculo .ods"; empty for text
    // False when the reading stopped at its limit of rows with more of the file unread.
    bool completa = true;
};

// Splits the first record of `texto` at every separator outside quotes. A field that
// begins with a double quote runs to its closing quote, line ends included, and a doubled
// quote inside stands for one; a quote never closed runs to the end of the text. A double
// quote anywhere else is plain text.
QStringList dividirCampos(QStringView texto, QChar separador = u',');

// Converts the fields of one data row; nothing when it has fewer than six, when every
// cell is empty, or when its Edad or DioLike cannot be read.
std::optional<FilaPerfil> convertirFila(const QStringList &campos);

// A DioLike cell as spreadsheets write it: 1, 1.0, 1,00, TRUE, VERDADERO, Sí, X (any
// case) are liked; 0, 0.00, FALSE, FALSO, No and empty are not; nothing for anything else.
std::optional<bool> leerDioLike(QStringView celda);

// An Edad cell: a whole number, also as a sheet writes one formatted (23.0, 23,0); empty
// reads as 0. Nothing for anything else.
std::optional<int> leerEdad(QStringView celda);

// Windows-1252, the legacy encoding spreadsheets on Windows save CSV in.
QString decodificarWindows1252(const QByteArray &bytes);

// The profile file's bytes as the loader sees them: UTF-16 (little or big endian) behind
// its byte-order mark; else line by line (a UTF-8 byte-order mark skipped), each line as
// UTF-8 when it is valid UTF-8 and as Windows-1252 otherwise, so that one line saved by
// another program does not spoil the others.
QString decodificarArchivoPerfiles(const QByteArray &bytes);

// What a file that is no text looks like, from its first bytes: "una hoja de cálculo
// .ods", "una imagen PNG"…; empty when it may be text.
QString archivoQueNoEsTexto(const QByteArray &bytes);

// Text with no LF at all has its line ends as CR alone, as some spreadsheets on macOS
// save CSV: every CR becomes LF. Text holding an LF comes back as it was.
QString finesDeLineaSoloCr(QString texto);

// The field separator of a decoded profile file: when its header, read with ',', comes
// out as one field, the tab or ';' it holds most of (as spreadsheets save in Spanish and
// other locales, or as "text, tab separated"); ',' otherwise.
QChar separadorDeCampos(QStringView texto);

// Whether a row's sixth cell names a photo that is there.
using ExisteFoto = std::function<bool(const QString &ruta)>;
bool existeArchivo(const QString &ruta);

// A whole profile file, decoded and with its line ends found as above: the first record
// is the header and is skipped whatever it holds; records may span lines through quoted
// fields. Gives the accepted rows and the count of data lines, which tells the loader why
// a file gave no profile, and every row skipped with its reason. A row of more than six
// cells loads from its first six when its sixth names a photo that `existeFoto` finds (or
// is empty); otherwise its cells were split where they should not have been, and it is
// skipped. With `maximoFilas` (>= 1) it stops once that many rows are accepted: those rows
// are the first ones the whole reading gives, and what it tells of the rest is not known.
LecturaPerfiles leerPerfilesConRecuento(const QByteArray &bytes,
    const ExisteFoto &existeFoto = existeArchivo, qsizetype maximoFilas = -1);

// Where the program reads its profiles from: datos/usuarios.csv beside the executable.
QString rutaArchivoPerfilesJuntoAlPrograma();

// The same reading, the accepted rows alone.
QList<FilaPerfil> leerPerfiles(const QByteArray &bytes);

// What the user is told about a reading of the file at `ruta`, in one box: that it is no
// text and what it looks like; that no line has six columns; or how many rows were
// skipped and why, with the first few line numbers. Empty when there is nothing to tell
// (rows of empty cells alone are not worth a box).
QString avisoDeLectura(const LecturaPerfiles &lectura, const QString &ruta);

#endif
