// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "match.h"
#include "sesion.h"
#include "usuario.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QList>
#include <QMainWindow>

#include <memory>

class CarpetasCompartidas;
class NovedadesDeChats;

class AlmacenFotos;
class QAction;
class QTimer;
class VentanasDeChat;

QT_BEGIN_NAMESPACE
namespace Ui {
class MainWindow;
}
QT_END_NAMESPACE

// The one top-level window: shows the profiles one at a time, with the card, the matches
// counter and the menus; the matching itself is its SesionDeMatches'.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Reads the profile file from datos/usuarios.csv beside the executable.
    explicit MainWindow(QWidget *parent = nullptr);
    // Reads the profiles from the given file instead.
    explicit MainWindow(const QString &rutaPerfiles, QWidget *parent = nullptr);
    ~MainWindow() override;

    const QList<Usuario> &listaUsuarios() const { return m_sesion.listaUsuarios(); }
    const QList<Match> &listaMatches() const { return m_sesion.listaMatches(); }
    const QList<int> &listaLikes() const { return m_sesion.listaLikes(); }
    int indiceMostrado() const { return m_sesion.indiceMostrado(); }

signals:
    // The user chose another profile file to start over on; empty for the sample's.
    void perfilesElegidos(const QString &ruta);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void manejarLike();
    void manejarDislike();
    void mostrarListaMatches();
    // `index` is the match's position in listaMatches() (the row of the matches list), not a
    // profile's; the name is kept as the window's callers know it.
    void abrirChatConUsuario(int index);

private:
    void cargarUsuarios(const QString &ruta);
    void avisarDeLaLectura(const UsuariosLeidos &leidos, const QString &ruta);
    void leerRestoDePerfiles();
    bool completarPerfiles();
    void avisarDeLaRestauracion(const SesionDeMatches::Restauracion &restauracion);
    void avisarGuardadoFallido(const QString &ruta, const QString &causa);
    void esperarPrimeraFoto();
    void mostrarUsuarioActual();
    void mostrarFoto();
    void anticiparFotos();
    void fotoTerminada(const QString &ruta);
    void conectar();
    void mostrarDecisiones();
    // The shared conversations of the matches whose chat is closed, followed for what arrives.
    void seguirCompartidas();
    void mostrarContadorDeMatches();
    void prepararCompartidas();
    VentanasDeChat *ventanasDeChat();
    QString nombreEnLaLista(int match) const;
    void mostrarEstadoDelPerfil();
    void explicarDislikeDeMatch(const QString &nombre);
    void cerrarChatsDeshechos(const QList<Match> &antes);
    void crearMenus();
    void olvidarDecisiones();
    void avisar(const QString &titulo, const QString &texto, bool advertencia = false);
    void hacerSitioALaTarjeta();

    Ui::MainWindow *ui;
    SesionDeMatches m_sesion;
    bool m_guardadoFalloAntes = false;
    std::shared_ptr<AlmacenFotos> m_fotos;
    // A long profile file, until the whole of it is read: its path and bytes, and the worker
    // reading it (started after the first paint).
    QString m_rutaPerfiles;
    QByteArray m_perfilesPorLeer;
    QFutureWatcher<UsuariosLeidos> *m_lecturaAparte = nullptr;
    VentanasDeChat *m_ventanasDeChat = nullptr; // made with the first chat
    std::unique_ptr<CarpetasCompartidas> m_carpetas;
    NovedadesDeChats *m_novedades = nullptr;
    QAction *m_accionDeshacer = nullptr;
    // The photo the card waits for, and the clock after which it shows the placeholder.
    QString m_fotoEsperada;
    QTimer *m_plazoFoto = nullptr;
    QDeadlineTimer m_finDeEspera; // counted from when that photo was first waited for
    // The next cards' photos are decoded ahead once the first card is painted.
    bool m_anticipando = false;
    struct Aviso
    {
        QString titulo;
        QString texto;
        bool advertencia = false;
    };
    QList<Aviso> m_avisosPendientes; // boxes of the start, for once the window is shown
    bool m_dislikeDeMatchExplicado = false; // once a run
};

#endif
