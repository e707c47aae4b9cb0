// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PAGINASCONVERSACION_H
#define PAGINASCONVERSACION_H

#include "conversacion.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>

#include <deque>
#include <memory>

// Which messages of a conversation the chat's transcript shows, and where its day lines go.
// A long history opens on its latest page; a page comes above or below as the user scrolls
// to either end, and the transcript keeps at most mensajesEnLaTranscripcion messages, save
// while text is selected in it. Messages that leave it are not kept: they are read again
// from the file, by position, when scrolled back to. Each step says which paragraphs
// (rows) to take from and put at the top and the bottom of the transcript.
//
// Messages are numbered as they stand: the file's last one is -1, the one before it -2,
// and those given afterwards (sent, or from another window) 0, 1, 2 …
class PaginasDeConversacion
{
public:
    // How many messages a page holds: the first one shown, and each one added at an end.
    static constexpr qsizetype mensajesPorPagina = 200;
    // How many the transcript holds at most: laying out a page costs in proportion to the
    // paragraphs below it.
    static constexpr qsizetype mensajesEnLaTranscripcion = 10 * mensajesPorPagina;

    // Whether a message given is in the file: a sent one may be waiting for another program
    // to let go of the file, or have failed to go in.
    enum class Estado { guardado, pendiente, noGuardado };

    // A message as the transcript shows it.
    struct Mensaje
    {
        bool esPropio = false;
        QDate dia; // invalid when it has no time stamp: it heads no day
        QDateTime hora; // the time it shows; invalid for a line without a valid time stamp
        QString texto;
        Estado estado = Estado::guardado;
    };

    // One paragraph of the transcript: message `mensaje`, or, when `dia` is valid, the line
    // that heads that day, just above message `mensaje`, and reads `texto`.
    struct Fila
    {
        qint64 mensaje = 0;
        QDate dia;
        QString texto;

        bool esDia() const { return dia.isValid(); }
        bool operator==(const Fila &otra) const
        {
            return mensaje == otra.mensaje && dia == otra.dia;
        }
    };

    // What a step changes, in this order: rows taken from the top, rows put there (in
    // order, the first one topmost), rows taken from the bottom, rows put there.
    struct Cambio
    {
        qsizetype quitarArriba = 0;
        QList<Fila> ponerArriba;
        qsizetype quitarAbajo = 0;
        QList<Fila> ponerAbajo;

        bool vacio() const
        {
            return !quitarArriba && ponerArriba.isEmpty() && !quitarAbajo && ponerAbajo.isEmpty();
        }
    };

    // Without a file, or with the conversation file open for reading (seekable).
    PaginasDeConversacion() = default;
    explicit PaginasDeConversacion(std::unique_ptr<QIODevice> archivo);

    // The page above the transcript's top (the latest page, when it shows nothing yet).
    // The transcript gives up as many of its bottom messages as put it past its bound.
    Cambio paginaAnterior();
    // The page below the transcript's bottom, giving up as many of its top ones.
    Cambio paginaSiguiente();
    // The first page of the whole conversation, and the last one (the newest message at its
    // bottom): read from the file's start or end when they are far from the transcript,
    // which then shows them alone.
    Cambio paginaPrimera();
    Cambio paginaUltima();
    // A message given after the file was read: shown at once when the transcript reaches
    // the last message; otherwise it comes with the page it falls in. Nothing leaves. One
    // without a time is of now. Its number is dados() - 1 afterwards.
    Cambio agregar(const MensajeGuardado &mensaje, Estado estado = Estado::guardado);
    qint64 dados() const { return qint64(m_dados.size()); }
    // A given message's state changes; its row, when the transcript shows it, is to be
    // written again.
    void marcar(qint64 numero, Estado estado) { m_dados[numero].estado = estado; }
    // Where message `numero`'s own row is among filas(); -1 when it is not shown.
    qsizetype filaDe(qint64 numero) const;
    // While text is selected in the transcript, no message leaves it.
    void retenerSeleccion(bool haySeleccion) { m_haySeleccion = haySeleccion; }

    bool quedanAnteriores() const;
    bool quedanSiguientes() const { return m_fin < qint64(m_dados.size()); }
    // How many messages have been read from the file or given, so far.
    qint64 leidos() const { return -m_masAntiguo + qint64(m_dados.size()); }
    // The transcript's messages: from `primero()` up to, not including, `fin()`.
    qint64 primero() const { return m_primero; }
    qint64 fin() const { return m_fin; }
    const Mensaje &mensaje(qint64 numero) const;
    // The rows the transcript shows, top to bottom.
    const std::deque<Fila> &filas() const { return m_filas; }

private:
    Mensaje mostrado(const MensajeGuardado &guardado) const;
    QList<Fila> filasDe(qint64 desde, qint64 hasta, QDate diaAnterior) const;
    Cambio mostrar(qint64 primero, qint64 fin);
    void soltarFuera();

    std::unique_ptr<QIODevice> m_archivo;
    std::unique_ptr<LectorDesdeElFinal> m_lector;
    // The file's messages the transcript shows, from m_primero on, and where each starts.
    std::deque<Mensaje> m_delArchivo;
    std::deque<qint64> m_inicios;
    qint64 m_primeroDelArchivo = 0; // the number of m_delArchivo's first message
    qint64 m_inicioSiguiente = 0; // where the file's message m_fin starts, when m_fin < 0
    QList<Mensaje> m_dados; // every message given, kept: they are in no file read
    qint64 m_primero = 0;
    qint64 m_fin = 0;
    qint64 m_masAntiguo = 0;
    std::deque<Fila> m_filas;
    bool m_conLineasDeDia = false;
    bool m_haySeleccion = false;
};

#endif
