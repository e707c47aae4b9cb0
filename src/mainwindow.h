// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "match.h"
#include "sesion.h"
#include "usuario.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QList>
#include <QMainWindow>

#include <memory>

class Anunciador;
class AvisosDeLaVentana;
class CarpetasCompartidas;
class FotoDeLaTarjeta;
class NovedadesDeChats;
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

private slots:
    void manejarLike();
    void manejarDislike();
    void mostrarListaMatches();
    // `index` is the match's position in listaMatches() (the row of the matches list), not a
    // profile's; the name is kept as the window's callers know it.
    void abrirChatConUsuario(int index);

private:
    void cargarUsuarios(const QString &ruta);
    void leerRestoDePerfiles();
    bool completarPerfiles();
    void avisarGuardadoFallido(const QString &ruta, const QString &causa);
    void mostrarUsuarioActual();
    void describirTarjeta();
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
    void crearMenus();
    void olvidarDecisiones();
    void hacerSitioALaTarjeta();

    Ui::MainWindow *ui;
    SesionDeMatches m_sesion;
    bool m_guardadoFalloAntes = false;
    // A long profile file, until the whole of it is read: its path and bytes, and the worker
    // reading it (started after the first paint).
    struct PerfilesPorLeer
    {
        QString ruta;
        QByteArray bytes;
        QFutureWatcher<UsuariosLeidos> *lector = nullptr;
    };
    PerfilesPorLeer m_porLeer;
    VentanasDeChat *m_ventanasDeChat = nullptr; // made with the first chat
    std::unique_ptr<CarpetasCompartidas> m_carpetas;
    NovedadesDeChats *m_novedades = nullptr;
    QAction *m_accionDeshacer = nullptr;
    FotoDeLaTarjeta *m_foto = nullptr;
    AvisosDeLaVentana *m_avisos = nullptr;
    Anunciador *m_anunciador = nullptr; // says a new card, wherever the focus is
    bool m_dislikeDeMatchExplicado = false; // once a run
};

#endif
