// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TRANSCRIPCION_H
#define TRANSCRIPCION_H

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

// How a message reads in the chat's transcript: plain text, with a short list of
// formatting tags that render. Nothing else a message holds is markup.

// A stretch of a message's text with its formatting. Line breaks are U+2028, so a message
// stays one paragraph.
struct TramoDeMensaje
{
    QString texto;
    bool negrita = false;
    bool cursiva = false;
    bool subrayado = false;
    bool tachado = false;
    bool emoji = false; // drawn with the colour emoji font
};

// Where the runs of emoji are in the text: start and length of each, in order.
QList<std::pair<qsizetype, qsizetype>> tramosDeEmoji(QStringView texto);

// Plain text as stretches: the runs of emoji apart from the rest, nothing formatted.
QList<TramoDeMensaje> tramosDeTexto(const QString &texto);

// Text as the transcript shows it, on the paragraph it is written in: every line break a
// U+2028, the characters a document reads as frame marks a replacement character, and
// invisible break points (U+200B) in a run of characters without a space, since laying out
// a line with no place to break costs the square of its length: one after its first
// `tramoSinCortes` characters, so that words are not broken, then one every
// `pasoEntreCortes`, so that a long word fills its lines evenly and leaves no short stub
// where a longer piece did not fit.
constexpr qsizetype tramoSinCortes = 64;
constexpr qsizetype pasoEntreCortes = 8;
QString textoParaTranscripcion(const QString &texto);

// What is copied from the transcript: its text without the break points it inserted.
QString textoCopiado(const QString &mostrado);

// The longest run of characters without a space in the text.
qsizetype tramoSinEspaciosMasLargo(QStringView texto);

// The stretches a message shows, emoji apart as in tramosDeTexto. <b>, <strong>, <i>, <em>, <u>,
// <s>, <strike> and <del> format the text between a tag and its closing tag, <br> breaks the line;
// written in either case, and without attributes. Everything else, a tag with attributes, an
// unknown or unclosed one, a lone "<", an entity, shows exactly as typed. The text is as
// textoParaTranscripcion shows it, its break points counted across the tags: what a message
// costs to lay out is bounded by its length, whatever tags it holds.
QList<TramoDeMensaje> tramosDeMensaje(const QString &texto);

// Text for a place that shows one line (a list's row, a window title): every line break in
// it (CR LF, CR, LF, VT, FF, NEL, U+2028, U+2029) shown as a visible "↵", so that a name
// with one stays one row and the break is not hidden either.
QString textoEnUnaLinea(const QString &texto);

// The line that heads a day's messages: "Hoy", "Ayer", or the date written out in
// Spanish ("martes, 5 de marzo de 2024").
QString textoDelDia(const QDate &dia, const QDate &hoy);

#endif
