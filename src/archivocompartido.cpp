// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivocompartido.h"

#include "archivochat.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

// Counted in UTF-8 bytes, not characters, wherever a name is measured against it: an accented
// letter takes two.
constexpr qsizetype largoMaximoNombre = 255;

qint64 instante(const MensajeCompartido &mensaje)
{
    // A message without a valid stamp gets the smallest value, so it sorts before the dated ones;
    // two such messages tie and are ordered by writer.
    return mensaje.mensaje.hora.isValid() ? mensaje.mensaje.hora.toMSecsSinceEpoch()
                                          : std::numeric_limits<qint64>::min();
}

QString claveDeMensaje(const MensajeGuardado &mensaje)
{
    // Qt::ISODate drops the milliseconds, so equal texts sent within one second share a key;
    // callers must count keys, not just look them up. The text goes last, so a '|' inside it
    // cannot be mistaken for a separator.
    return (mensaje.esPropio ? QStringLiteral("YO|") : QStringLiteral("OTRO|"))
        + mensaje.hora.toString(Qt::ISODate) + u'|' + mensaje.texto;
}

} // namespace

QString nombreArchivoCompartido(
    const QString &clavePropia, const QString &claveOtra, const QString &claveEscritor)
{
    QString base = nombreArchivoConversacion(clavePropia, claveOtra);
    base.chop(4); // ".txt"
    const QString nombre = base + u'.' + claveEscritor + QStringLiteral(".txt");
    if (nombre.toUtf8().size() <= largoMaximoNombre)
        return nombre;
    // The hash covers the uncut base and the writer, so both writers' files keep different names
    // even when their cut starts are alike. The null character marks where one part ends and the
    // other begins.
    const QString firma = QString::fromLatin1(QCryptographicHash::hash(
        (base + QChar(u'\0') + claveEscritor).toUtf8(), QCryptographicHash::Sha256)
                                                  .toHex()
                                                  .first(16));
    const QString final = u'.' + firma + QStringLiteral(".txt");
    // The ending takes 1 + 16 + 4 = 21 bytes, which leaves 234 for the start of the base.
    return inicioQueCabe(base, largoMaximoNombre - final.toUtf8().size()) + final;
}

ArchivoEnCarpeta clasificarArchivoCompartido(
    const QString &nombre, const QString &clavePropia, const QString &claveOtra)
{
    // Syncthing's temporaries (".syncthing.*.tmp", "~syncthing~*.tmp" on Windows), conflict
    // copies, folder marker and versions folder, and what other engines leave while writing.
    static const QRegularExpression delMotor(QStringLiteral(
        R"(^(\.syncthing\..*\.tmp|~syncthing~.*|\.stfolder|\.stversions|\.stignore|.*\.sync-conflict-.*|.*\.part|\.~lock\..*)$)"));
    if (delMotor.match(nombre).hasMatch())
        return ArchivoEnCarpeta::DelMotor;
    // With equal keys both names would be the same, and one file would count as own and as the
    // other's; such a pair matches neither.
    if (clavePropia != claveOtra) {
        if (nombre == nombreArchivoCompartido(clavePropia, claveOtra, clavePropia))
            return ArchivoEnCarpeta::Propio;
        if (nombre == nombreArchivoCompartido(clavePropia, claveOtra, claveOtra))
            return ArchivoEnCarpeta::DelOtro;
    }
    return ArchivoEnCarpeta::Ajeno;
}

QList<MensajeCompartido> mensajesPropios(
    const QList<MensajeGuardado> &mensajes, const QString &clavePropia, const QString &claveOtra)
{
    QList<MensajeCompartido> lista;
    lista.reserve(mensajes.size());
    for (const MensajeGuardado &mensaje : mensajes)
        lista.append({ mensaje, mensaje.esPropio ? clavePropia : claveOtra });
    return lista;
}

QList<MensajeCompartido> mensajesDelOtro(
    const QList<MensajeGuardado> &mensajes, const QString &claveOtra)
{
    QList<MensajeCompartido> lista;
    for (const MensajeGuardado &mensaje : mensajes) {
        if (!mensaje.esPropio)
            continue;
        MensajeCompartido delOtro { mensaje, claveOtra };
        // The mark was written from the other's side; here the message is not ours.
        delOtro.mensaje.esPropio = false;
        lista.append(delOtro);
    }
    return lista;
}

bool vaDespues(const MensajeCompartido &a, const MensajeCompartido &b)
{
    const qint64 instanteA = instante(a);
    const qint64 instanteB = instante(b);
    if (instanteA != instanteB)
        return instanteA > instanteB;
    return a.escritor > b.escritor;
}

QList<MensajeCompartido> mezclarConversaciones(
    const QList<MensajeCompartido> &propios, const QList<MensajeCompartido> &delOtro)
{
    QList<MensajeCompartido> mezcla;
    mezcla.reserve(propios.size() + delOtro.size());
    qsizetype i = propios.size();
    qsizetype j = delOtro.size();
    while (i > 0 || j > 0) {
        // Only the last untaken message of each list is compared, so a file whose stamps run
        // backwards is not reordered: own 30, 10 and other 20 give 30, 10, 20.
        if (i > 0 && (j == 0 || !vaDespues(delOtro.at(j - 1), propios.at(i - 1))))
            mezcla.append(propios.at(--i));
        else
            mezcla.append(delOtro.at(--j));
    }
    // The loop gathered the messages from last to first.
    std::reverse(mezcla.begin(), mezcla.end());
    return mezcla;
}

qsizetype posicionDeLlegada(
    const QList<MensajeCompartido> &mostrados, const MensajeCompartido &nuevo)
{
    qsizetype posicion = mostrados.size();
    // Stops at the first message of the same writer, even a later one, to keep that writer's own
    // order. With A10, B20, B30 shown, a new A15 goes to position 1; with A10, B20, A25 it stays
    // at the end.
    while (posicion > 0 && mostrados.at(posicion - 1).escritor != nuevo.escritor
        && vaDespues(mostrados.at(posicion - 1), nuevo))
        --posicion;
    return posicion;
}

GuardadoCompartido guardarMensajeCompartido(
    const QString &rutaLocal, const QString &rutaCompartida, const QByteArray &linea)
{
    GuardadoCompartido guardado;
    guardado.local = guardarEnArchivoConversacion(rutaLocal, linea);
    // Tried even when the local append failed; each result is reported apart.
    guardado.compartido = guardarEnArchivoConversacion(rutaCompartida, linea);
    return guardado;
}

bool ponerAlDiaArchivoPropio(const QString &rutaLocal, const QString &rutaCompartida)
{
    const std::optional<QByteArray> local = leerArchivoConversacion(rutaLocal);
    // No local file means nothing to copy, which is success; one that is there but unreadable is a
    // failure.
    if (!local)
        return !QFileInfo::exists(rutaLocal);
    // A shared file not there yet holds nothing; one that cannot be read is not written to.
    QByteArray compartido;
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too; the
    // read then refuses the link.
    if (QFileInfo::exists(rutaCompartida) || QFileInfo(rutaCompartida).isSymLink()) {
        const std::optional<QByteArray> leido = leerArchivoConversacion(rutaCompartida);
        if (!leido)
            return false;
        compartido = *leido;
    }
    QHash<QString, qsizetype> yaEstan;
    for (const MensajeGuardado &mensaje : leerConversacion(compartido))
        ++yaEstan[claveDeMensaje(mensaje)];
    QByteArray faltan;
    for (const MensajeGuardado &mensaje : leerConversacion(*local)) {
        // An unknown key starts at zero. Each match uses up one copy: two equal messages here
        // against one in the shared file leave the second to be appended.
        qsizetype &quedan = yaEstan[claveDeMensaje(mensaje)];
        if (quedan > 0) {
            --quedan;
            continue;
        }
        faltan += lineaConversacion(mensaje.esPropio, mensaje.hora, mensaje.texto).toUtf8();
    }
    // All missing lines go in one append, whole or not at all, so after a failure the next call
    // finds the same ones missing.
    return faltan.isEmpty() || guardarEnArchivoConversacion(rutaCompartida, faltan);
}
