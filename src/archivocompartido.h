// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ARCHIVOCOMPARTIDO_H
#define ARCHIVOCOMPARTIDO_H

#include "conversacion.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A conversation shared through a folder that both students' sync engine keeps alike.
// Each program writes only its own file there, "chat_<key>_<key>.<writer's key>.txt" (the
// pair's conversation file name with the writer's key before ".txt"), in the conversation
// file's format, and only reads the other's. In the other's file, its "YO" lines are the
// other's messages; its "OTRO" lines are the other's copy of ours, and are not read.

// The file `claveEscritor` (one of the pair) writes in the shared folder. A name longer
// than file systems hold keeps the start of the pair's name and ends in a hash of the
// whole name and the writer, ".<16 hex digits>.txt".
QString nombreArchivoCompartido(
    const QString &clavePropia, const QString &claveOtra, const QString &claveEscritor);

// What an entry of the shared folder is to the pair.
enum class ArchivoEnCarpeta {
    Propio, // the own file
    DelOtro, // the other student's file
    DelMotor, // the sync engine's own: temporary, conflict copy, marker or versions folder
    Ajeno, // anything else, another pair's file included: never read
};
ArchivoEnCarpeta clasificarArchivoCompartido(
    const QString &nombre, const QString &clavePropia, const QString &claveOtra);

// A message of a shared conversation with who wrote it: its writer's key.
struct MensajeCompartido
{
    MensajeGuardado mensaje;
    QString escritor;
};

// The messages of the own conversation file: "YO" lines written by `clavePropia`,
// "OTRO" lines (a file prepared beforehand) by `claveOtra`.
QList<MensajeCompartido> mensajesPropios(
    const QList<MensajeGuardado> &mensajes, const QString &clavePropia, const QString &claveOtra);
// The other's messages from the other's file: its "YO" lines, as the other's.
QList<MensajeCompartido> mensajesDelOtro(
    const QList<MensajeGuardado> &mensajes, const QString &claveOtra);

// The order of a shared conversation, the same on both sides: `a` goes after `b` when its
// time stamp is later, or the stamps are equal and its writer's key is greater. A message
// without a valid stamp counts as earlier than any with one.
bool vaDespues(const MensajeCompartido &a, const MensajeCompartido &b);

// Both files' messages as one conversation: taken from the ends of both lists, the later
// (vaDespues) first, so each file keeps its own order and equal stamps go by writer. Equal
// stamp and writer (a prepared "OTRO" line beside the other's) puts the own file's after.
QList<MensajeCompartido> mezclarConversaciones(
    const QList<MensajeCompartido> &propios, const QList<MensajeCompartido> &delOtro);

// Where a message that has just arrived (or been sent) goes in the shown conversation
// `mostrados`: after every message it does not go before, as mezclarConversaciones puts it
// when it is the last of its file: past the other writer's later messages at the end.
qsizetype posicionDeLlegada(
    const QList<MensajeCompartido> &mostrados, const MensajeCompartido &nuevo);

// How far the other's file has been read: the position just after the last whole line
// read, and the bytes just before it (at most 64), which tell whether the file there is
// still the one that was read or has been replaced by another.
struct MarcaDeLectura
{
    qint64 posicion = 0;
    QByteArray huella;

    bool operator==(const MarcaDeLectura &otra) const
    {
        return posicion == otra.posicion && huella == otra.huella;
    }
};

// How a sent message went in: the working-directory file keeps it whatever the shared
// folder does, so ending the sharing loses nothing.
struct GuardadoCompartido
{
    bool local = false;
    bool compartido = false;
};

// Appends `linea` (lineaConversacion's) to the working-directory file and to the own file
// of the shared folder.
GuardadoCompartido guardarMensajeCompartido(
    const QString &rutaLocal, const QString &rutaCompartida, const QByteArray &linea);

// Appends to the own shared file each message of the working-directory file it does not hold
// yet (counted by mark, stamp and text, so a message sent twice alike stays twice), in the
// local file's order: the earlier messages when sharing starts, and those the shared folder
// missed while it could not be reached. Starting twice adds nothing. False when the local
// file cannot be read or an append fails.
bool ponerAlDiaArchivoPropio(const QString &rutaLocal, const QString &rutaCompartida);

#endif
