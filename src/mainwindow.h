// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "match.h"
#include "usuario.h"

#include <QList>
#include <QMainWindow>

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
    void mostrarUsuarioActual();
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
    VentanasDeChat *ventanasDeChat = nullptr; // made with the first chat
};

#endif
