// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "match.h"
#include "sesion.h"
#include "usuario.h"

#include <QList>
#include <QMainWindow>

#include <memory>

class AlmacenFotos;
class Anunciador;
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
    void avisarDeLaRestauracion(const SesionDeMatches::Restauracion &restauracion);
    void esperarPrimeraFoto();
    void mostrarUsuarioActual();
    void describirTarjeta();
    void mostrarFoto();
    void anticiparFotos();
    void fotoTerminada(const QString &ruta);
    void conectar();
    void mostrarDecisiones();
    void crearMenus();
    void olvidarDecisiones();
    void avisar(const QString &titulo, const QString &texto, bool advertencia = false);
    void hacerSitioALaTarjeta();

    Ui::MainWindow *ui;
    SesionDeMatches m_sesion;
    std::shared_ptr<AlmacenFotos> m_fotos;
    VentanasDeChat *m_ventanasDeChat = nullptr; // made with the first chat
    QAction *m_accionDeshacer = nullptr;
    Anunciador *m_anunciador = nullptr; // says a new card, wherever the focus is
    QString m_tarjetaLeida; // the card as last told to a screen reader
    // The photo the card waits for, and the clock after which it shows the placeholder.
    QString m_fotoEsperada;
    QTimer *m_plazoFoto = nullptr;
    // The next cards' photos are decoded ahead once the first card is painted.
    bool m_anticipando = false;
    struct Aviso
    {
        QString titulo;
        QString texto;
        bool advertencia = false;
    };
    QList<Aviso> m_avisosPendientes; // boxes of the start, for once the window is shown
};

#endif
