// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "decisiones.h"
#include "match.h"
#include "perfilcsv.h"
#include "usuario.h"

#include <QList>
#include <QMainWindow>
#include <QPair>

class QAction;
class QProgressDialog;

#include <memory>

class AlmacenFotos;
class QTimer;

QT_BEGIN_NAMESPACE
namespace Ui {
class MainWindow;
}
QT_END_NAMESPACE

class VentanasDeChat;

// The one top-level window: shows the profiles one at a time and owns every
// piece of matching state for the run.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Reads the profile file from datos/usuarios.csv beside the executable.
    explicit MainWindow(QWidget *parent = nullptr);
    // Reads the profiles from the given file instead.
    explicit MainWindow(const QString &rutaPerfiles, QWidget *parent = nullptr);
    ~MainWindow() override;

    static QString rutaArchivoPerfiles();
    // Where the likes and matches are kept between runs, in the application's data folder.
    static QString rutaArchivoDecisiones();

    const QList<Usuario> &listaUsuarios() const { return m_listaUsuarios; }
    const QList<Match> &listaMatches() const { return m_listaMatches; }
    const QList<int> &listaLikes() const { return m_listaLikes; }
    int indiceMostrado() const { return m_indiceMostrado; }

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
    QList<FilaPerfil> leerArchivoConAviso(const QString &ruta);
    void construirUsuarios(const QList<FilaPerfil> &filas);
    void esperarPrimeraFoto();
    QProgressDialog *mostrarProgresoDeCarga(int hechas, int total);
    void mostrarUsuarioActual();
    void mostrarFoto();
    void anticiparFotos();
    void fotoTerminada(const QString &ruta);
    void fotoVencida();
    void mostrarSinPerfiles();
    void conectarBotones();
    void conectarTeclas();
    void verificarMatch(int indice);
    void actualizarBotonMatches();

    // One Like or Dislike of this run, as much as it takes to take it back.
    struct Paso
    {
        int indice = 0; // the profile on the card
        bool esLike = false;
        bool hizoMatch = false;
        QList<int> likesQuitados; // positions in m_listaLikes a Dislike took
    };

    void crearMenus();
    void recuperarDecisiones();
    void aplicarDecisiones(const DecisionesRestauradas &restauradas);
    void apartarArchivoDecisiones(const QString &ruta);
    void guardarDecisiones();
    void olvidarDecisiones();
    void registrarPaso(const Paso &paso);
    void deshacer();
    void mostrarAtajos();
    void mostrarAcercaDe();
    void avisar(const QString &titulo, const QString &texto, bool advertencia = false);
    void darAvisosPendientes();
    void describirFoto(const Usuario *usuario, bool conFoto);
    void hacerSitioALaTarjeta();
    void avisarSinVentana(const QString &titulo, const QString &texto);

    int indiceUsuarioPropio = 0;
    Ui::MainWindow *ui;
    QList<Usuario> m_listaUsuarios;
    QList<Match> m_listaMatches;
    QList<int> m_listaLikes;
    int m_indiceMostrado = 0;

    // The decisions file: every profile by name, what the file holds for every own user
    // as last written, and what of the own user's names no profile now (kept, written back).
    QList<PerfilNombrado> perfilesNombrados;
    QList<DecisionesDeUsuario> decisionesDelArchivo;
    QList<PerfilNombrado> likesAusentes;
    QList<QPair<int, PerfilNombrado>> matchesAusentes;
    bool decisionesGuardables = false;
    bool falloDeGuardadoAvisado = false;
    struct Aviso
    {
        QString titulo;
        QString texto;
        bool advertencia = false;
    };
    QList<Aviso> avisosPendientes; // boxes of the start, for once the window is shown

    QList<Paso> pasos;
    QAction *accionDeshacer = nullptr;
    QAction *accionOlvidar = nullptr;
    VentanasDeChat *ventanasDeChat = nullptr; // made with the first chat
    std::shared_ptr<AlmacenFotos> fotos;
    // The photo the card waits for, and the clock after which it shows the placeholder.
    QString fotoEsperada;
    QTimer *plazoFoto = nullptr;
    // The next cards' photos are decoded ahead once the first card is painted.
    bool anticipando = false;
};

#endif
