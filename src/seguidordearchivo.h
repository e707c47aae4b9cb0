// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SEGUIDORDEARCHIVO_H
#define SEGUIDORDEARCHIVO_H

#include "archivocompartido.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QFile;

// Follows the other student's file in the shared folder and tells of each message that
// arrives in it. It looks when the system says the file or its folder changed (a sync
// engine replaces a file by renaming another over it), and every intervaloSondeo() besides,
// for network drives that never say. Only what was appended is read; a line not yet ended
// by its line feed waits until it is whole. A file that shrinks or is replaced by another
// (an older copy) is read again from its end, and only what was never seen is told: nothing
// seen vanishes, nothing comes twice (messages are told apart by stamp, text and how many
// alike came before). The file is opened as the own one is (no link followed, only a regular
// file) and never read whole: at most limiteLectura() bytes from its end, so a huge file
// costs what a small one does.
class SeguidorDeArchivo : public QObject
{
    Q_OBJECT
public:
    SeguidorDeArchivo(const QString &carpeta, const QString &clavePropia, const QString &claveOtra,
        QObject *parent = nullptr);

    QString carpeta() const { return m_carpeta; }
    // The other's file followed.
    QString ruta() const { return m_ruta; }

    int intervaloSondeo() const { return m_sondeo.interval(); }
    void setIntervaloSondeo(int milisegundos);
    // Without the system's notices, the poll alone looks (as on a drive that sends none).
    bool conNotificaciones() const { return m_conNotificaciones; }
    void setConNotificaciones(bool con);
    qint64 limiteLectura() const { return m_limiteLectura; }
    void setLimiteLectura(qint64 bytes);

    // Starts following: what the file holds now is known (the conversation shown reads it
    // from the files) and only what comes later is told.
    void iniciar();
    // Starts following from where the chat was last read: what lies past `leido` is told
    // at once (the messages that arrived meanwhile); from the start of the file when
    // nothing was read. A mark the file no longer matches starts as iniciar().
    void iniciarDesde(const MarcaDeLectura &leido);

    // How far the file has been read: kept as the read state of a closed chat.
    MarcaDeLectura marca() const { return m_marca; }
    bool carpetaAlcanzable() const { return m_alcanzable; }
    // Bytes read from the file since it was made.
    qint64 bytesLeidos() const { return m_bytesLeidos; }

public slots:
    // Looks at the folder and the file now.
    void revisar();

signals:
    // Messages that arrived, in the file's order, as the other's (escritor: the other's key).
    void mensajesNuevos(const QList<MensajeCompartido> &mensajes);
    // The folder could no longer be reached (an unplugged drive), or can again.
    void carpetaAlcanzableCambiada(bool alcanzable);
    // More changed at once than is followed message by message (beyond limiteLectura()):
    // the shown conversation should be read again from the files.
    void conversacionRehecha();

private:
    enum class Lectura { Conocer, Contar };
    void empezar();
    void vigilar();
    void soltarVigilancia();
    bool abrir(QFile &archivo);
    QByteArray leerTramo(QFile &archivo, qint64 desde, qint64 hasta);
    void leerLoAgregado();
    // Reads the file again from its end; `lectura` says whether what was not seen is told.
    void releer(Lectura lectura, bool primeraVez = false);
    // Counts the writer's messages of whole lines of the file; those not seen are told.
    QList<MensajeCompartido> contar(const QByteArray &lineas, bool aplicarCota, Lectura lectura);
    void ponerMarca(qint64 posicion, const QByteArray &antes);

    QString m_carpeta;
    QString m_ruta;
    QString m_claveOtra;
    qint64 m_limiteLectura = 1024 * 1024;
    MarcaDeLectura m_marca;
    // How many alike of each message were seen (told or known), and how many the file read
    // holds: a message is told when the file holds more alike than were seen.
    QHash<QString, qsizetype> m_vistos;
    QHash<QString, qsizetype> m_enArchivo;
    // A file first read from a part of its end: messages not after the first stamp of that
    // part are older than what was counted, and are never counted or told when read again.
    bool m_conCota = false;
    qint64 m_cota = 0;
    bool m_conNotificaciones = true;
    bool m_alcanzable = true;
    bool m_iniciado = false;
    qint64 m_bytesLeidos = 0;
    QFileSystemWatcher m_vigia;
    QTimer m_sondeo;
};

#endif
