// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "almacenfotos.h"
#include "chatwindow.h"
#include "fotos.h"
#include "perfilcsv.h"
#include "ventanaschat.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {
// "Ana", "Ana y Eva", "Ana, Eva y Luz".
QString enumerar(const QStringList &nombres)
{
    if (nombres.size() < 2)
        return nombres.value(0);
    return nombres.mid(0, nombres.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" y ")
        + nombres.last();
}

// Keeps a window centred on its screen while it is being shown. A message box takes its
// final size only in its own show event, after Qt has placed it; this comes after that,
// and before the window is on screen.
class CentradoEnLaPantalla : public QObject
{
public:
    explicit CentradoEnLaPantalla(QWidget *ventana)
        : QObject(ventana)
        , ventana(ventana)
    {
        ventana->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        const bool cuenta = evento->type() == QEvent::Show || evento->type() == QEvent::Resize;
        if (objeto == ventana && cuenta && ventana->isVisible()) {
            const QScreen *pantalla = ventana->screen();
            if (pantalla) {
                const QRect marco = ventana->frameGeometry();
                ventana->move(
                    ventana->pos() + pantalla->availableGeometry().center() - marco.center());
            }
        }
        return false;
    }

private:
    QWidget *ventana;
};

// Enter, Return and Space on the selected entry of a list do what a click on it does.
class TeclasQueAbren : public QObject
{
public:
    TeclasQueAbren(QListWidget *lista, std::function<void(QListWidgetItem *)> abrir)
        : QObject(lista)
        , lista(lista)
        , abrir(std::move(abrir))
    {
        lista->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (objeto != lista || evento->type() != QEvent::KeyPress)
            return false;
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        const bool abre = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter
            || tecla->key() == Qt::Key_Space;
        QListWidgetItem *elegido = lista->currentItem();
        if (!abre || (tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !elegido
            || !elegido->isSelected())
            return false;
        abrir(elegido);
        return true;
    }

private:
    QListWidget *lista;
    std::function<void(QListWidgetItem *)> abrir;
};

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
    crearMenus();
    cargarUsuarios(rutaPerfiles);
    recuperarDecisiones();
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

// The rows of the profile file. A file that cannot be opened or gave no profile is told at
// once; rows skipped among good ones are told in one box once the window is shown.
QList<FilaPerfil> MainWindow::leerArchivoConAviso(const QString &ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) {
        avisarSinVentana(
            QStringLiteral("Error"), QStringLiteral("No se pudo abrir el archivo: ") + ruta);
        return {};
    }
    const LecturaPerfiles lectura = leerPerfilesConRecuento(archivo.readAll());
    archivo.close();
    const QString aviso = avisoDeLectura(lectura, ruta);
    if (!aviso.isEmpty() && lectura.filas.isEmpty())
        avisarSinVentana(QStringLiteral("Error"), aviso);
    else if (!aviso.isEmpty())
        avisar(QStringLiteral("Archivo de perfiles"), aviso, true);
    return lectura.filas;
}

// One record per row, their photos left to the store, which decodes them as cards need.
void MainWindow::construirUsuarios(const QList<FilaPerfil> &filas)
{
    if (!fotos) {
        fotos = std::make_shared<AlmacenFotos>(limiteFotoPantalla(ui->labelImagen->size()));
        connect(fotos.get(), &AlmacenFotos::fotoTerminada, this, &MainWindow::fotoTerminada);
    }
    m_listaUsuarios.reserve(m_listaUsuarios.size() + filas.size());
    for (const FilaPerfil &fila : filas) {
        Usuario usuario(fila.nombre, fila.carrera, fila.edad, fila.dioLike, fila.imagen, fotos);
        for (const QString &interes : fila.intereses)
            usuario.agregarInteres(interes);
        m_listaUsuarios.append(usuario);
    }
    asignarClavesConversacion(m_listaUsuarios);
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
        for (int i = 1; i <= fotosAnticipadas && i < m_listaUsuarios.size(); ++i) {
            const QString ruta = m_listaUsuarios.at(i).imagen();
            if (fotos->enCurso(ruta) && !primeras.contains(ruta))
                primeras << ruta;
        }
        total = int(primeras.size());
        progreso = mostrarProgresoDeCarga(total - int(primeras.size()), total);
        connect(progreso, &QProgressDialog::canceled, &bucle, &QEventLoop::quit);
    });
    bucle.exec();
    delete progreso;
    fotoVencida();
}

// The box of a slow start: `hechas` of `total` photos in, and "Cancelar" to go on without
// the rest.
QProgressDialog *MainWindow::mostrarProgresoDeCarga(int hechas, int total)
{
    auto *progreso
        = new QProgressDialog(QStringLiteral("Cargando perfiles…"), QStringLiteral("Cancelar"), 0,
            total, this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    progreso->setWindowTitle(QStringLiteral("Kerimba"));
    progreso->setWindowModality(Qt::ApplicationModal);
    progreso->setAutoClose(false);
    progreso->setAutoReset(false);
    auto *barra = new QProgressBar(progreso);
    barra->setFormat(QStringLiteral("%v de %m"));
    progreso->setBar(barra);
    progreso->setRange(0, total);
    progreso->setValue(hechas);
    // Over the window when it shows already, else in the middle of the screen.
    progreso->adjustSize();
    const QRect zona = isVisible() ? frameGeometry() : screen()->availableGeometry();
    progreso->move(zona.center() - progreso->rect().center());
    progreso->show();
    return progreso;
}

void MainWindow::mostrarUsuarioActual()
{
    if (m_listaUsuarios.isEmpty()) {
        mostrarSinPerfiles();
        return;
    }
    if (m_indiceMostrado >= m_listaUsuarios.size()) {
        QMessageBox::information(
            this, QStringLiteral("Fin"), QStringLiteral("¡No hay más usuarios disponibles!"));
        m_indiceMostrado = 0;
    }

    const Usuario &usuario = m_listaUsuarios.at(m_indiceMostrado);
    ui->labelNombre->setText(QStringLiteral("Nombre: ") + usuario.nombre());
    ui->labelCarrera->setText(QStringLiteral("Carrera: ") + usuario.carrera());
    ui->labelIntereses->setText(QStringLiteral("Intereses: ") + usuario.textoIntereses());

    mostrarFoto();
    hacerSitioALaTarjeta();
}

// The card's photo, or the placeholder for one that cannot be loaded; a photo on its way
// leaves the box empty until it comes (fotoTerminada) or its time is up (fotoVencida).
void MainWindow::mostrarFoto()
{
    const QString ruta = m_listaUsuarios.at(m_indiceMostrado).imagen();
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
    describirFoto(&m_listaUsuarios.at(m_indiceMostrado), estado == AlmacenFotos::Estado::Lista);

    if (anticipando)
        anticiparFotos();
}

// The photos of the next cards, and of the one before, decoded in the background.
void MainWindow::anticiparFotos()
{
    if (m_listaUsuarios.isEmpty())
        return;
    QStringList siguientes;
    const int total = int(m_listaUsuarios.size());
    const int actual = m_indiceMostrado < total ? m_indiceMostrado : 0;
    for (int i = 1; i <= fotosAnticipadas && i < total; ++i)
        siguientes << m_listaUsuarios.at((actual + i) % total).imagen();
    if (actual > 0)
        siguientes << m_listaUsuarios.at(actual - 1).imagen();
    fotos->anticipar(siguientes);
}

// A photo came in: shown if the card still waits for that very photo, never on another
// profile's card.
void MainWindow::fotoTerminada(const QString &ruta)
{
    if (!fotoEsperada.isEmpty() && ruta == fotoEsperada && m_indiceMostrado < m_listaUsuarios.size()
        && m_listaUsuarios.at(m_indiceMostrado).imagen() == ruta)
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
    m_indiceMostrado = 0;
    ui->labelImagen->setText(QStringLiteral("No hay perfiles disponibles"));
    ui->labelImagen->setAlignment(Qt::AlignCenter);
    ui->botonLike->setEnabled(false);
    ui->botonDislike->setEnabled(false);
    // A disabled button says nothing by itself about why clicks do nothing.
    ui->botonLike->setToolTip(QStringLiteral("No hay perfiles disponibles"));
    ui->botonDislike->setToolTip(QStringLiteral("No hay perfiles disponibles"));
    describirFoto(nullptr, false);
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
    if (m_indiceMostrado >= m_listaUsuarios.size())
        return;
    Paso paso;
    paso.indice = m_indiceMostrado;
    paso.esLike = true;
    if (m_indiceMostrado != indiceUsuarioPropio) {
        m_listaLikes.append(m_indiceMostrado);
        const qsizetype antes = m_listaMatches.size();
        verificarMatch(m_indiceMostrado);
        paso.hizoMatch = m_listaMatches.size() > antes;
    }
    registrarPaso(paso);
    ++m_indiceMostrado;
    mostrarUsuarioActual();
}

// Withdraws every like of the profile on the card; a match stays.
void MainWindow::manejarDislike()
{
    Paso paso;
    paso.indice = m_indiceMostrado;
    if (m_indiceMostrado != indiceUsuarioPropio) {
        for (qsizetype i = 0; i < m_listaLikes.size(); ++i) {
            if (m_listaLikes.at(i) == m_indiceMostrado)
                paso.likesQuitados.append(int(i));
        }
        m_listaLikes.removeAll(m_indiceMostrado);
    }
    if (!m_listaUsuarios.isEmpty())
        registrarPaso(paso);
    ++m_indiceMostrado;
    mostrarUsuarioActual();
}

void MainWindow::verificarMatch(int indice)
{
    if (indice == indiceUsuarioPropio || !m_listaUsuarios.at(indice).dioLike()
        || !m_listaLikes.contains(indice))
        return;
    for (const Match &match : std::as_const(m_listaMatches)) {
        if (match.usuario2 == indice)
            return;
    }

    m_listaMatches.append(Match { indiceUsuarioPropio, indice });
    // Kept before the box, which the program may not outlive.
    guardarDecisiones();
    // The name comes from the profile file: shown as typed, never as markup.
    QMessageBox caja(QMessageBox::Information, QStringLiteral("¡Match!"),
        QStringLiteral("¡Tienes un match con %1!").arg(m_listaUsuarios.at(indice).nombre()),
        QMessageBox::Ok, this);
    caja.setTextFormat(Qt::PlainText);
    caja.exec();
    actualizarBotonMatches();
}

void MainWindow::actualizarBotonMatches()
{
    ui->btnVerMatches->setText(QStringLiteral("Ver Matches (%1)").arg(m_listaMatches.size()));
}

void MainWindow::mostrarListaMatches()
{
    if (m_listaMatches.isEmpty()) {
        QMessageBox::information(
            this, QStringLiteral("Matches"), QStringLiteral("Aún no tienes matches"));
        return;
    }

    QDialog dialogo(this);
    dialogo.setWindowTitle(QStringLiteral("Tus Matches"));
    dialogo.resize(300, 400);
    auto *layout = new QVBoxLayout(&dialogo);
    auto *lista = new QListWidget(&dialogo);
    lista->setObjectName(QStringLiteral("listaMatches"));
    lista->setAccessibleName(QStringLiteral("Tus matches"));
    lista->setAccessibleDescription(
        QStringLiteral("Intro o Espacio abre el chat con el match elegido, como un clic"));
    for (int i = 0; i < m_listaMatches.size(); ++i) {
        auto *item = new QListWidgetItem(
            m_listaUsuarios.at(m_listaMatches.at(i).usuario2).nombre(), lista);
        // Entries are told apart by their match, never by their text.
        item->setData(Qt::UserRole, i);
    }
    const auto abrir = [this, &dialogo](QListWidgetItem *item) {
        const int posicion = item->data(Qt::UserRole).toInt();
        dialogo.close();
        abrirChatConUsuario(posicion);
    };
    connect(lista, &QListWidget::itemClicked, lista, abrir, Qt::DirectConnection);
    new TeclasQueAbren(lista, abrir);
    lista->setCurrentRow(0);
    layout->addWidget(lista);
    dialogo.exec();
}

void MainWindow::abrirChatConUsuario(int index)
{
    if (index < 0 || index >= m_listaMatches.size())
        return;
    const Match &match = m_listaMatches.at(index);
    if (!ventanasDeChat)
        ventanasDeChat = new VentanasDeChat(this);
    ventanasDeChat->abrir(&m_listaUsuarios.at(match.usuario1), &m_listaUsuarios.at(match.usuario2));
}

QString MainWindow::rutaArchivoDecisiones()
{
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (carpeta.isEmpty())
        return {};
    return QDir(carpeta).filePath(QStringLiteral("decisiones.json"));
}

void MainWindow::crearMenus()
{
    QAction *abrir = ui->menuArchivo->addAction(QStringLiteral("Abrir perfiles…"), this, [this] {
        const QString ruta = QFileDialog::getOpenFileName(this, QStringLiteral("Abrir perfiles"),
            QString(), QStringLiteral("Perfiles CSV (*.csv *.txt);;Todos los archivos (*)"));
        if (!ruta.isEmpty())
            emit perfilesElegidos(ruta);
    });
    abrir->setObjectName(QStringLiteral("accionAbrirPerfiles"));
    abrir->setShortcut(QKeySequence::Open);
    QAction *ejemplo = ui->menuArchivo->addAction(QStringLiteral("Usar los perfiles de ejemplo"),
        this, [this] { emit perfilesElegidos(QString()); });
    ejemplo->setObjectName(QStringLiteral("accionPerfilesDeEjemplo"));
    ui->menuArchivo->addSeparator();
    accionOlvidar = ui->menuArchivo->addAction(
        QStringLiteral("Olvidar mis decisiones…"), this, &MainWindow::olvidarDecisiones);
    accionOlvidar->setObjectName(QStringLiteral("accionOlvidar"));
    ui->menuArchivo->addSeparator();
    QAction *salir = ui->menuArchivo->addAction(QStringLiteral("Salir"), this, &QWidget::close);
    salir->setObjectName(QStringLiteral("accionSalir"));
    salir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    salir->setMenuRole(QAction::QuitRole);

    accionDeshacer
        = ui->menuEditar->addAction(QStringLiteral("Deshacer"), this, &MainWindow::deshacer);
    accionDeshacer->setObjectName(QStringLiteral("accionDeshacer"));
    accionDeshacer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    accionDeshacer->setEnabled(false);

    QAction *atajos = ui->menuAyuda->addAction(
        QStringLiteral("Atajos de teclado"), this, &MainWindow::mostrarAtajos);
    atajos->setObjectName(QStringLiteral("accionAtajos"));
    QAction *acercaDe = ui->menuAyuda->addAction(
        QStringLiteral("Acerca de Kerimba"), this, &MainWindow::mostrarAcercaDe);
    acercaDe->setObjectName(QStringLiteral("accionAcercaDe"));
    acercaDe->setMenuRole(QAction::AboutRole);
}

// The own user's likes and matches of earlier runs, put back against the profiles now in
// the file. No box here: what there is to tell waits until the window is shown.
void MainWindow::recuperarDecisiones()
{
    accionOlvidar->setEnabled(!m_listaUsuarios.isEmpty());
    const QString ruta = rutaArchivoDecisiones();
    if (m_listaUsuarios.isEmpty() || ruta.isEmpty())
        return;
    QStringList nombres;
    QList<bool> dioLike;
    for (const Usuario &usuario : std::as_const(m_listaUsuarios)) {
        nombres.append(usuario.nombre());
        dioLike.append(usuario.dioLike());
    }
    perfilesNombrados = nombrarPerfiles(nombres);
    decisionesGuardables = true;

    const QFileInfo info(ruta);
    if (!info.exists() && !info.isSymLink())
        return;
    QFile archivo(ruta);
    std::optional<QList<DecisionesDeUsuario>> leidas;
    if (archivo.open(QIODevice::ReadOnly))
        leidas = leerDecisiones(archivo.readAll());
    archivo.close();
    if (!leidas) {
        apartarArchivoDecisiones(ruta);
        return;
    }
    decisionesDelArchivo = *leidas;

    for (const DecisionesDeUsuario &guardadas : std::as_const(decisionesDelArchivo)) {
        if (guardadas.nombre == nombres.at(indiceUsuarioPropio)) {
            aplicarDecisiones(restaurarDecisiones(guardadas, perfilesNombrados, dioLike));
            return;
        }
    }
}

// The own user's restored likes and matches become this run's; matches that came about
// while the program was not running are written down and announced.
void MainWindow::aplicarDecisiones(const DecisionesRestauradas &restauradas)
{
    m_listaLikes = restauradas.likes;
    for (const int indice : restauradas.matches)
        m_listaMatches.append(Match { indiceUsuarioPropio, indice });
    likesAusentes = restauradas.likesAusentes;
    matchesAusentes = restauradas.matchesAusentes;
    actualizarBotonMatches();
    if (restauradas.matchesNuevos.isEmpty())
        return;
    guardarDecisiones();
    QStringList nuevos;
    for (const int indice : restauradas.matchesNuevos)
        nuevos.append(m_listaUsuarios.at(indice).nombre());
    avisar(QStringLiteral("¡Match!"),
        nuevos.size() == 1
            ? QStringLiteral("¡Tienes un match con %1!").arg(nuevos.first())
            : QStringLiteral("¡Tienes matches nuevos con %1!").arg(enumerar(nuevos)));
}

// A file that cannot be read is never deleted nor written over: it goes aside, renamed.
void MainWindow::apartarArchivoDecisiones(const QString &ruta)
{
    const QString base = ruta + QStringLiteral(".apartado-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString destino = base;
    for (int vez = 2; QFileInfo::exists(destino) || QFileInfo(destino).isSymLink(); ++vez)
        destino = base + u'-' + QString::number(vez);
    if (QDir().rename(ruta, destino)) {
        avisar(QStringLiteral("Decisiones"),
            QStringLiteral("No se pudieron leer tus decisiones guardadas en el archivo %1. Se ha "
                           "apartado como %2 y Kerimba empieza sin likes ni matches.")
                .arg(ruta, destino),
            true);
    } else {
        decisionesGuardables = false;
        avisar(QStringLiteral("Decisiones"),
            QStringLiteral("No se pudieron leer tus decisiones guardadas en el archivo %1, ni "
                           "apartarlo. Kerimba empieza sin likes ni matches y esta vez no "
                           "guardará tus decisiones.")
                .arg(ruta),
            true);
    }
}

// Written whole after every decision, through a temporary file, so that the file on disk
// is always the old one or the new one.
void MainWindow::guardarDecisiones()
{
    if (!decisionesGuardables)
        return;
    QList<int> conMatch;
    for (const Match &match : std::as_const(m_listaMatches))
        conMatch.append(match.usuario2);
    const QList<DecisionesDeUsuario> todas = conDecisiones(decisionesDelArchivo,
        decisionesParaGuardar(
            perfilesNombrados, m_listaLikes, conMatch, likesAusentes, matchesAusentes));
    const QString ruta = rutaArchivoDecisiones();
    if (todas == decisionesDelArchivo && QFileInfo::exists(ruta))
        return;
    const QByteArray contenido = escribirDecisiones(todas);
    QSaveFile archivo(ruta);
    const bool guardado = QDir().mkpath(QFileInfo(ruta).absolutePath())
        && archivo.open(QIODevice::WriteOnly) && archivo.write(contenido) == contenido.size()
        && archivo.commit();
    if (guardado) {
        decisionesDelArchivo = todas;
    } else if (!falloDeGuardadoAvisado) {
        falloDeGuardadoAvisado = true;
        avisar(QStringLiteral("Error"),
            QStringLiteral("No se pudieron guardar tus decisiones en el archivo: ") + ruta, true);
    }
}

// Conversation files stay: only the likes and matches go.
void MainWindow::olvidarDecisiones()
{
    const QMessageBox::StandardButton respuesta
        = QMessageBox::question(this, QStringLiteral("Olvidar mis decisiones"),
            QStringLiteral("¿Olvidar todos tus likes y matches? Las conversaciones guardadas no se "
                           "borran."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (respuesta != QMessageBox::Yes)
        return;
    m_listaLikes.clear();
    m_listaMatches.clear();
    likesAusentes.clear();
    matchesAusentes.clear();
    pasos.clear();
    accionDeshacer->setEnabled(false);
    actualizarBotonMatches();
    guardarDecisiones();
}

void MainWindow::registrarPaso(const Paso &paso)
{
    pasos.append(paso);
    accionDeshacer->setEnabled(true);
    guardarDecisiones();
}

// Steps are taken back last first, so each finds the lists as it left them.
void MainWindow::deshacer()
{
    if (pasos.isEmpty())
        return;
    const Paso paso = pasos.takeLast();
    if (paso.esLike && paso.indice != indiceUsuarioPropio) {
        m_listaLikes.removeLast();
        if (paso.hizoMatch)
            m_listaMatches.removeLast();
    }
    for (const int posicion : paso.likesQuitados)
        m_listaLikes.insert(posicion, paso.indice);
    m_indiceMostrado = paso.indice;
    accionDeshacer->setEnabled(!pasos.isEmpty());
    actualizarBotonMatches();
    guardarDecisiones();
    mostrarUsuarioActual();
}

void MainWindow::mostrarAtajos()
{
    QMessageBox caja(QMessageBox::Information, QStringLiteral("Atajos de teclado"),
        QStringLiteral("<table cellspacing='4'>"
                       "<tr><td colspan='2'><b>En la ventana principal</b></td></tr>"
                       "<tr><td>←</td><td>Dislike</td></tr>"
                       "<tr><td>→</td><td>Like</td></tr>"
                       "<tr><td>Ctrl+Z</td><td>Deshacer la última decisión</td></tr>"
                       "<tr><td>Ctrl+Q</td><td>Salir</td></tr>"
                       "<tr><td colspan='2'><b>En «Tus Matches»</b></td></tr>"
                       "<tr><td>↑ ↓</td><td>Elegir un match</td></tr>"
                       "<tr><td>Intro, Espacio</td><td>Abrir su chat</td></tr>"
                       "<tr><td colspan='2'><b>En un chat</b></td></tr>"
                       "<tr><td>Ctrl+Intro</td><td>Enviar el mensaje</td></tr>"
                       "<tr><td>Esc</td><td>Cerrar el chat</td></tr>"
                       "</table>"),
        QMessageBox::Ok, this);
    caja.setTextFormat(Qt::RichText);
    caja.exec();
}

void MainWindow::mostrarAcercaDe()
{
    const QString carpeta = QDir::toNativeSeparators(QDir::currentPath()).toHtmlEscaped();
    const QString decisiones = rutaArchivoDecisiones().isEmpty()
        ? QStringLiteral("ningún sitio: no hay carpeta de datos")
        : QDir::toNativeSeparators(rutaArchivoDecisiones()).toHtmlEscaped();
    QMessageBox caja(QMessageBox::NoIcon, QStringLiteral("Acerca de Kerimba"),
        QStringLiteral(
            "<h3>Kerimba %1</h3>"
            "<p>Encuentra a otros estudiantes de tu universidad y chatea con tus matches.</p>"
            "<p>Las conversaciones se guardan en la carpeta desde la que se inició Kerimba, "
            "un archivo chat_…_….txt por pareja: ahora %2.</p>"
            "<p>Tus likes y matches se guardan en %3.</p>"
            "<p>Las fotos de los perfiles de muestra son de dominio público (NASA, U.S. Navy) o "
            "tienen licencia CC BY-SA 4.0 (Jesper K. Pedersen), MIT o la licencia de Tcl/Tk; "
            "los detalles y los textos de las licencias están en CREDITOS.md, en la "
            "documentación de Kerimba.</p>"
            "<p>Kerimba es software libre, bajo la licencia GPL-3.0 o posterior.</p>")
            .arg(QStringLiteral(KERIMBA_VERSION), carpeta, decisiones),
        QMessageBox::Ok, this);
    caja.setTextFormat(Qt::RichText);
    caja.exec();
}

// Boxes of the start come once the window is on screen, over it.
void MainWindow::avisar(const QString &titulo, const QString &texto, bool advertencia)
{
    if (!isVisible()) {
        avisosPendientes.append(Aviso { titulo, texto, advertencia });
        return;
    }
    // The texts name students and paths from outside: shown as typed, never as markup.
    QMessageBox caja(advertencia ? QMessageBox::Warning : QMessageBox::Information, titulo, texto,
        QMessageBox::Ok, this);
    caja.setTextFormat(Qt::PlainText);
    caja.exec();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!avisosPendientes.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::darAvisosPendientes);
}

void MainWindow::darAvisosPendientes()
{
    const QList<Aviso> avisos = std::exchange(avisosPendientes, {});
    for (const Aviso &aviso : avisos)
        avisar(aviso.titulo, aviso.texto, aviso.advertencia);
}

// The labels wrap, so a long profile takes more lines, never more width. Qt does not grow
// a window for the height its content needs at the window's width: this does, and only
// grows it, so the size the user gave it stays.
void MainWindow::hacerSitioALaTarjeta()
{
    if (!isVisible())
        return;
    QWidget *central = centralWidget();
    // The card's new texts reach the window's layout only with the next layout pass.
    ui->groupBoxPerfil->updateGeometry();
    const int falta = central->layout()->heightForWidth(central->width()) - central->height();
    if (falta > 0)
        resize(width(), height() + falta);
}

void MainWindow::describirFoto(const Usuario *usuario, bool conFoto)
{
    QLabel *foto = ui->labelImagen;
    if (usuario && conFoto)
        foto->setAccessibleName(QStringLiteral("Foto de ") + usuario->nombre());
    else
        foto->setAccessibleName(QStringLiteral("Sin foto"));
    foto->setAccessibleDescription(usuario
            ? QStringLiteral("La foto del perfil de ") + usuario->nombre()
            : QStringLiteral("No hay perfiles disponibles"));
}

// Before the window is shown, Qt would centre a box on the hidden window's corner.
void MainWindow::avisarSinVentana(const QString &titulo, const QString &texto)
{
    QMessageBox caja(QMessageBox::Warning, titulo, texto, QMessageBox::Ok, this);
    caja.setTextFormat(Qt::PlainText);
    new CentradoEnLaPantalla(&caja);
    caja.exec();
}
