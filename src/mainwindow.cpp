// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "chatwindow.h"
#include "fotos.h"
#include "perfilcsv.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QShortcut>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(rutaArchivoPerfiles(), parent)
{ }

MainWindow::MainWindow(const QString &rutaPerfiles, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    cargarUsuarios(rutaPerfiles);
    mostrarUsuarioActual();
    conectarBotones();
    conectarTeclas();
}

MainWindow::~MainWindow()
{
    delete ui;
}

QString MainWindow::rutaArchivoPerfiles()
{
#ifdef Q_OS_WIN
    const QChar separador = u'\\';
#else
    const QChar separador = u'/';
#endif
    return QCoreApplication::applicationDirPath() + separador + QStringLiteral("datos") + separador
        + QStringLiteral("usuarios.csv");
}

void MainWindow::cargarUsuarios(const QString &ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(
            this, QStringLiteral("Error"), QStringLiteral("No se pudo abrir el archivo: ") + ruta);
        return;
    }
    const LecturaPerfiles lectura = leerArchivoPerfiles(archivo.readAll());
    archivo.close();
    // Rows skipped among good ones stay silent; a file that gave nothing at all is told.
    if (lectura.filas.isEmpty() && lectura.lineasDeDatos > 0) {
        QMessageBox::warning(this, QStringLiteral("Error"),
            QStringLiteral("El archivo ") + ruta
                + QStringLiteral(" no tiene ninguna línea con las seis "
                                 "columnas (Nombre, Carrera, Edad, DioLike, "
                                 "Intereses, Imagen)."));
    }

    // Every photo is decoded on the thread pool first; the pixmaps, the records and the
    // messages for photos that failed then come here, in row order.
    QStringList rutas;
    rutas.reserve(lectura.filas.size());
    for (const FilaPerfil &fila : lectura.filas)
        rutas.append(fila.imagen);
    // Many camera photos take a while: past half a second a progress dialog says so.
    // It cannot be cancelled, the program needs its profiles.
    QProgressDialog progreso(QStringLiteral("Cargando perfiles…"), QString(), 0, 0, this,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    progreso.setWindowTitle(QStringLiteral("Kerimba"));
    progreso.setWindowModality(Qt::ApplicationModal);
    progreso.setMinimumDuration(500);
    auto *barra = new QProgressBar(&progreso);
    barra->setFormat(QStringLiteral("%v de %m"));
    progreso.setBar(barra);
    const QList<QImage> fotos = decodificarFotos(
        rutas, limiteFotoPantalla(ui->labelImagen->size()), [&progreso](int hechas, int total) {
            progreso.setMaximum(total);
            progreso.setValue(hechas);
        });
    progreso.close();
    // Rows naming the same photo share its pixmap as they share its image.
    QHash<qint64, QPixmap> pixmaps;
    usuarios.reserve(usuarios.size() + lectura.filas.size());
    for (qsizetype i = 0; i < lectura.filas.size(); ++i) {
        const FilaPerfil &fila = lectura.filas.at(i);
        const QImage &imagen = fotos.at(i);
        QPixmap foto;
        if (!imagen.isNull()) {
            auto it = pixmaps.find(imagen.cacheKey());
            if (it == pixmaps.end())
                it = pixmaps.insert(imagen.cacheKey(), QPixmap::fromImage(imagen));
            foto = it.value();
        }
        Usuario usuario(fila.nombre, fila.carrera, fila.edad, fila.dioLike, fila.imagen, foto);
        for (const QString &interes : fila.intereses)
            usuario.agregarInteres(interes);
        usuarios.append(usuario);
    }
}

void MainWindow::mostrarUsuarioActual()
{
    if (usuarios.isEmpty()) {
        mostrarSinPerfiles();
        return;
    }
    if (indiceActual >= usuarios.size()) {
        QMessageBox::information(
            this, QStringLiteral("Fin"), QStringLiteral("¡No hay más usuarios disponibles!"));
        indiceActual = 0;
    }

    const Usuario &usuario = usuarios.at(indiceActual);
    ui->labelNombre->setText(QStringLiteral("Nombre: ") + usuario.nombre());
    ui->labelCarrera->setText(QStringLiteral("Carrera: ") + usuario.carrera());
    ui->labelIntereses->setText(QStringLiteral("Intereses: ") + usuario.textoIntereses());

    const QPixmap foto = usuario.foto();
    if (!foto.isNull()) {
        ui->labelImagen->setPixmap(
            foto.scaled(ui->labelImagen->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        ui->labelImagen->setText(QStringLiteral("No hay imagen disponible"));
        ui->labelImagen->setAlignment(Qt::AlignCenter);
    }
}

// With no profile at all there is nothing to cycle through: no end-of-list box,
// and no button that could step to a profile that does not exist.
void MainWindow::mostrarSinPerfiles()
{
    indiceActual = 0;
    ui->labelImagen->setText(QStringLiteral("No hay perfiles disponibles"));
    ui->labelImagen->setAlignment(Qt::AlignCenter);
    ui->botonLike->setEnabled(false);
    ui->botonDislike->setEnabled(false);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    mostrarUsuarioActual();
}

void MainWindow::conectarBotones()
{
    connect(ui->botonLike, &QPushButton::clicked, this, &MainWindow::manejarLike);
    connect(ui->botonDislike, &QPushButton::clicked, this, &MainWindow::manejarDislike);
    connect(ui->btnVerMatches, &QPushButton::clicked, this, &MainWindow::mostrarListaMatches);
}

// Left and Right decide as the two buttons do, from anywhere in the window. A
// click on a disabled button does nothing, and a modal box keeps the window
// from receiving the keys at all.
void MainWindow::conectarTeclas()
{
    auto *izquierda = new QShortcut(QKeySequence(Qt::Key_Left), this);
    connect(izquierda, &QShortcut::activated, ui->botonDislike, &QPushButton::click);
    auto *derecha = new QShortcut(QKeySequence(Qt::Key_Right), this);
    connect(derecha, &QShortcut::activated, ui->botonLike, &QPushButton::click);
}

// The like is recorded and any match announced while the liked profile is
// still on the card; the next profile comes only after the match box.
void MainWindow::manejarLike()
{
    if (indiceActual >= usuarios.size())
        return;
    if (indiceActual != indiceUsuarioPropio) {
        likesDados.append(indiceActual);
        verificarMatch(indiceActual);
    }
    ++indiceActual;
    mostrarUsuarioActual();
}

// Withdraws every like of the profile on the card; a match stays.
void MainWindow::manejarDislike()
{
    if (indiceActual != indiceUsuarioPropio)
        likesDados.removeAll(indiceActual);
    ++indiceActual;
    mostrarUsuarioActual();
}

void MainWindow::verificarMatch(int indice)
{
    if (indice == indiceUsuarioPropio || !usuarios.at(indice).dioLike()
        || !likesDados.contains(indice))
        return;
    for (const Match &match : std::as_const(matches)) {
        if (match.usuario2 == indice)
            return;
    }

    matches.append(Match { indiceUsuarioPropio, indice });
    // The name comes from the profile file: shown as typed, never as markup.
    QMessageBox caja(QMessageBox::Information, QStringLiteral("¡Match!"),
        QStringLiteral("¡Tienes un match con %1!").arg(usuarios.at(indice).nombre()),
        QMessageBox::Ok, this);
    caja.setTextFormat(Qt::PlainText);
    caja.exec();
    actualizarBotonMatches();
}

void MainWindow::actualizarBotonMatches()
{
    ui->btnVerMatches->setText(QStringLiteral("Ver Matches (%1)").arg(matches.size()));
}

void MainWindow::mostrarListaMatches()
{
    if (matches.isEmpty()) {
        QMessageBox::information(
            this, QStringLiteral("Matches"), QStringLiteral("Aún no tienes matches"));
        return;
    }

    QDialog dialogo(this);
    dialogo.setWindowTitle(QStringLiteral("Tus Matches"));
    dialogo.resize(300, 400);
    auto *layout = new QVBoxLayout(&dialogo);
    auto *lista = new QListWidget(&dialogo);
    for (int i = 0; i < matches.size(); ++i) {
        auto *item = new QListWidgetItem(usuarios.at(matches.at(i).usuario2).nombre(), lista);
        // Entries are told apart by their match, never by their text.
        item->setData(Qt::UserRole, i);
    }
    // Only a mouse click opens a chat; activating an entry from the keyboard does not.
    connect(
        lista, &QListWidget::itemClicked, lista,
        [this, &dialogo](QListWidgetItem *item) {
            const int posicion = item->data(Qt::UserRole).toInt();
            dialogo.close();
            abrirChatConUsuario(posicion);
        },
        Qt::DirectConnection);
    layout->addWidget(lista);
    dialogo.exec();
}

void MainWindow::abrirChatConUsuario(int index)
{
    if (index < 0 || index >= matches.size())
        return;
    const Match &match = matches.at(index);
    auto *chat = new ChatWindow(&usuarios.at(match.usuario1), &usuarios.at(match.usuario2), this);
    chat->setAttribute(Qt::WA_DeleteOnClose);
    chat->show();
}
