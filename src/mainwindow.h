// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "match.h"
#include "perfilcsv.h"
#include "usuario.h"

#include <QList>
#include <QMainWindow>

#include <memory>

class AlmacenFotos;
class QTimer;

QT_BEGIN_NAMESPACE
namespace Ui {
class MainWindow;
}
QT_END_NAMESPACE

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

    const QList<Usuario> &listaUsuarios() const { return usuarios; }
    const QList<Match> &listaMatches() const { return matches; }
    const QList<int> &listaLikes() const { return likesDados; }
    int indiceMostrado() const { return indiceActual; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void manejarLike();
    void manejarDislike();
    void mostrarListaMatches();
    void abrirChatConUsuario(int index);

private:
    void cargarUsuarios(const QString &ruta);
    QList<FilaPerfil> leerArchivoConAviso(const QString &ruta);
    void construirUsuarios(const QList<FilaPerfil> &filas);
    void esperarPrimeraFoto();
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

    int indiceUsuarioPropio = 0;
    Ui::MainWindow *ui;
    QList<Usuario> usuarios;
    QList<Match> matches;
    QList<int> likesDados;
    int indiceActual = 0;
    std::shared_ptr<AlmacenFotos> fotos;
    // The photo the card waits for, and the clock after which it shows the placeholder.
    QString fotoEsperada;
    QTimer *plazoFoto = nullptr;
    // The next cards' photos are decoded ahead once the first card is painted.
    bool anticipando = false;
};

#endif
