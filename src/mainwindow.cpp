// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "almacenfotos.h"
#include "chatwindow.h"
#include "fotos.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {
// Runs `accion` once, right after the first paint of the widget it watches.
class TrasPrimerPintado : public QObject
{
public:
    TrasPrimerPintado(QWidget *vigilado, std::function<void()> accion)
        : QObject(vigilado)
        , m_accion(std::move(accion))
    {
        vigilado->installEventFilter(this);
    }
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Paint && m_accion) {
            objeto->removeEventFilter(this);
            QTimer::singleShot(0, objeto, std::exchange(m_accion, nullptr));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_accion;
};

// Cards ahead of the shown one whose photos are decoded in the background.
constexpr int fotosAnticipadas = 4;
// After this long a photo still on its way gives way to the placeholder; it may still come.
constexpr int plazoFotoMs = 4000;
// A start-up that waits longer than this for its first photos says so.
constexpr int esperaSinDialogoMs = 500;
}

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
    esperarPrimeraFoto();
    conectarBotones();
    conectarTeclas();
    // Until the first card is painted its photo has the machine to itself.
    new TrasPrimerPintado(this, [this] {
        anticipando = true;
        anticiparFotos();
    });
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
    construirUsuarios(leerArchivoConAviso(ruta));
}

// The rows of the profile file; a file that cannot be opened, or that gave nothing at all,
// is told. Rows skipped among good ones stay silent.
QList<FilaPerfil> MainWindow::leerArchivoConAviso(const QString &ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(
            this, QStringLiteral("Error"), QStringLiteral("No se pudo abrir el archivo: ") + ruta);
        return {};
    }
    const LecturaPerfiles lectura = leerArchivoPerfiles(archivo.readAll());
    archivo.close();
    if (lectura.filas.isEmpty() && lectura.lineasDeDatos > 0) {
        QMessageBox::warning(this, QStringLiteral("Error"),
            QStringLiteral("El archivo ") + ruta
                + QStringLiteral(" no tiene ninguna línea con las seis "
                                 "columnas (Nombre, Carrera, Edad, DioLike, "
                                 "Intereses, Imagen)."));
    }
    return lectura.filas;
}

// One record per row, their photos left to the store, which decodes them as cards need.
void MainWindow::construirUsuarios(const QList<FilaPerfil> &filas)
{
    if (!fotos) {
        fotos = std::make_shared<AlmacenFotos>(limiteFotoPantalla(ui->labelImagen->size()));
        connect(fotos.get(), &AlmacenFotos::fotoTerminada, this, &MainWindow::fotoTerminada);
    }
    usuarios.reserve(usuarios.size() + filas.size());
    for (const FilaPerfil &fila : filas) {
        Usuario usuario(fila.nombre, fila.carrera, fila.edad, fila.dioLike, fila.imagen, fotos);
        for (const QString &interes : fila.intereses)
            usuario.agregarInteres(interes);
        usuarios.append(usuario);
    }
}

// The window opens with its first card complete: it waits for the first photo, a few
// seconds at most. Past half a second a dialog counts the first cards' photos, which are
// then decoded meanwhile, and "Cancelar" goes on without those still missing.
void MainWindow::esperarPrimeraFoto()
{
    if (fotoEsperada.isEmpty())
        return;
    QStringList primeras { fotoEsperada };
    int total = 1;
    QEventLoop bucle;
    QPointer<QProgressDialog> progreso;
    connect(fotos.get(), &AlmacenFotos::fotoTerminada, &bucle, [&](const QString &ruta) {
        if (!primeras.removeOne(ruta))
            return;
        if (progreso)
            progreso->setValue(total - int(primeras.size()));
        if (!primeras.contains(fotoEsperada))
            bucle.quit();
    });
    QTimer::singleShot(plazoFotoMs, &bucle, &QEventLoop::quit);
    QTimer::singleShot(esperaSinDialogoMs, &bucle, [&] {
        // A slow start: the next cards' photos are decoded meanwhile, and counted too.
        anticipando = true;
        anticiparFotos();
        for (int i = 1; i <= fotosAnticipadas && i < usuarios.size(); ++i) {
            const QString ruta = usuarios.at(i).imagen();
            if (fotos->enCurso(ruta) && !primeras.contains(ruta))
                primeras << ruta;
        }
        total = int(primeras.size());
        progreso
            = new QProgressDialog(QStringLiteral("Cargando perfiles…"), QStringLiteral("Cancelar"),
                0, total, this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        progreso->setWindowTitle(QStringLiteral("Kerimba"));
        progreso->setWindowModality(Qt::ApplicationModal);
        progreso->setAutoClose(false);
        progreso->setAutoReset(false);
        auto *barra = new QProgressBar(progreso);
        barra->setFormat(QStringLiteral("%v de %m"));
        progreso->setBar(barra);
        progreso->setRange(0, total);
        progreso->setValue(total - int(primeras.size()));
        connect(progreso, &QProgressDialog::canceled, &bucle, &QEventLoop::quit);
        // Over the window when it shows already, else in the middle of the screen.
        progreso->adjustSize();
        const QRect zona = isVisible() ? frameGeometry() : screen()->availableGeometry();
        progreso->move(zona.center() - progreso->rect().center());
        progreso->show();
    });
    bucle.exec();
    delete progreso;
    fotoVencida();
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

    mostrarFoto();
}

// The card's photo, or the placeholder for one that cannot be loaded; a photo on its way
// leaves the box empty until it comes (fotoTerminada) or its time is up (fotoVencida).
void MainWindow::mostrarFoto()
{
    const QString ruta = usuarios.at(indiceActual).imagen();
    QPixmap foto;
    const AlmacenFotos::Estado estado = fotos->pedir(ruta, &foto);
    fotoEsperada.clear();
    if (estado == AlmacenFotos::Estado::Lista) {
        ui->labelImagen->setPixmap(
            foto.scaled(ui->labelImagen->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else if (estado == AlmacenFotos::Estado::Pendiente) {
        fotoEsperada = ruta;
        ui->labelImagen->clear();
        if (!plazoFoto) {
            plazoFoto = new QTimer(this);
            plazoFoto->setSingleShot(true);
            connect(plazoFoto, &QTimer::timeout, this, &MainWindow::fotoVencida);
        }
        plazoFoto->start(plazoFotoMs);
    } else {
        ui->labelImagen->setText(QStringLiteral("No hay imagen disponible"));
        ui->labelImagen->setAlignment(Qt::AlignCenter);
    }

    if (anticipando)
        anticiparFotos();
}

// The photos of the next cards, and of the one before, decoded in the background.
void MainWindow::anticiparFotos()
{
    if (usuarios.isEmpty())
        return;
    QStringList siguientes;
    const int total = int(usuarios.size());
    const int actual = indiceActual < total ? indiceActual : 0;
    for (int i = 1; i <= fotosAnticipadas && i < total; ++i)
        siguientes << usuarios.at((actual + i) % total).imagen();
    if (actual > 0)
        siguientes << usuarios.at(actual - 1).imagen();
    fotos->anticipar(siguientes);
}

// A photo came in: shown if the card still waits for that very photo, never on another
// profile's card.
void MainWindow::fotoTerminada(const QString &ruta)
{
    if (!fotoEsperada.isEmpty() && ruta == fotoEsperada && indiceActual < usuarios.size()
        && usuarios.at(indiceActual).imagen() == ruta)
        mostrarFoto();
}

// The card's photo took too long: the placeholder stands in, until the photo comes.
void MainWindow::fotoVencida()
{
    if (fotoEsperada.isEmpty())
        return;
    ui->labelImagen->setText(QStringLiteral("No hay imagen disponible"));
    ui->labelImagen->setAlignment(Qt::AlignCenter);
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
    QMessageBox::information(this, QStringLiteral("¡Match!"),
        QStringLiteral("¡Tienes un match con %1!").arg(usuarios.at(indice).nombre()));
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
