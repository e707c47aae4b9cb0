// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SESION_H
#define SESION_H

#include "decisiones.h"
#include "match.h"
#include "usuario.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThreadPool>

// The run's matching, for the own user (the first profile): which profile is shown, the
// Likes and Dislikes given to it, the matches they make, taking them back one by one to
// the start of the run, forgetting them all, and keeping them in the decisions file. It
// shows nothing: what happened comes back from each call, a failed save as a signal.
//
// Each decision is appended to the decisions file's journal as it is taken, so that it
// costs the same however many are kept; the file is written whole now and then on a
// worker thread, and at the end of the run. What another program running on the same
// data decided is never written over: the file only ever takes changes, never this
// run's lists whole.
class SesionDeMatches : public QObject
{
    Q_OBJECT

public:
    static constexpr int indiceUsuarioPropio = 0;

    explicit SesionDeMatches(QObject *parent = nullptr);
    // Writes what is left in the journal into the file whole.
    ~SesionDeMatches() override;

    // For tests and the benchmark: how many bytes of journal this run writes before the
    // file is written whole again (64 KiB).
    static void fijarUmbralDeCompactado(qint64 bytes);

    // What the start found in the decisions file.
    struct Restauracion
    {
        // Students liked before who have liked the own user since: matches now.
        QList<int> matchesNuevos;
        // The file could not be read (`causaLectura` says why): set aside as `apartadoComo`,
        // or, when that is empty, left where it was and not written this run
        // (`causaApartado`).
        bool ilegible = false;
        QString causaLectura;
        QString apartadoComo;
        QString causaApartado;
    };

    // The run's profiles, and the own user's decisions of earlier runs from the decisions
    // file at `rutaDecisiones` put back against them; with no path nothing is kept. The card
    // starts at the own profile when nothing was decided yet, else at the first profile after
    // it neither liked nor matched (the file keeps no Dislike), or at the own profile again
    // when every one was.
    Restauracion empezar(const QList<Usuario> &usuarios, const QString &rutaDecisiones);

    const QList<Usuario> &listaUsuarios() const { return m_listaUsuarios; }
    const QList<Match> &listaMatches() const { return m_listaMatches; }
    // Positions of the liked profiles, in the order given; a profile liked twice is twice.
    const QList<int> &listaLikes() const { return m_listaLikes; }
    // The profile on the card; listaUsuarios().size() once past the last one.
    int indiceMostrado() const { return m_indiceMostrado; }
    bool alFinal() const { return m_indiceMostrado >= m_listaUsuarios.size(); }
    bool puedeDeshacer() const { return !m_pasos.isEmpty(); }

    // What the own user has decided of the profile at `indice`, as the card tells it.
    enum class EstadoDePerfil { Propio, SinDecidir, ConLike, Match };
    EstadoDePerfil estadoDe(int indice) const;
    // The card's words for it: "Tu perfil", "Ya le diste Like", "Es un match", or nothing.
    static QString textoDelEstado(EstadoDePerfil estado);

    // A Like of the shown profile, kept at once. The position of the profile it made a
    // match with, -1 when none. The shown profile stays until siguiente().
    int like();
    // Withdraws every like of the shown profile; a match stays.
    void dislike();
    void siguiente();
    void volverAlPrincipio();
    // Takes the last decision of this run back and shows its profile again; false when
    // there was none.
    bool deshacer();
    // Every like and match of the own user goes, and nothing is left to take back.
    void olvidar();

    // Waits for the file being written whole on the worker, if it is.
    void esperarCompactado();

signals:
    // The decisions could not be written to `ruta`: said at every failure. They are kept
    // and written with the next decision that can be.
    void guardadoFallido(const QString &ruta, const QString &causa);
    // Written again after a failure, everything kept meanwhile included.
    void guardadoRecuperado();

private:
    // One Like or Dislike of this run, as much as it takes to take it back.
    struct Paso
    {
        int indice = 0; // the profile on the card
        bool esLike = false;
        bool hizoMatch = false;
        QList<int> likesQuitados; // positions in m_listaLikes a Dislike took
    };

    bool esMatchNuevo(int indice) const;
    // Appends the change of profile `indice` to the journal (or keeps it for the next
    // write, when this one fails).
    void anotar(CambioDeDecisiones::Tipo tipo, int indice, int posicion = 0);
    int primerPerfilSinDecidir() const;
    void guardar();
    void compactarAparte();

    QList<Usuario> m_listaUsuarios;
    QList<Match> m_listaMatches;
    QList<int> m_listaLikes;
    int m_indiceMostrado = 0;
    QList<Paso> m_pasos;

    // The decisions file: its path (empty: nothing kept), every profile by name, the
    // journal lines not yet written, how much this run appended since the file was last
    // written whole, and the worker that writes it.
    QString m_rutaDecisiones;
    QList<PerfilNombrado> m_perfilesNombrados;
    QByteArray m_pendiente;
    qint64 m_sinCompactar = 0;
    bool m_fallando = false;
    QThreadPool m_compactado;
};

#endif
