// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the profile card, its photo, the matches counter and list, the menus
// and the boxes; the matching is SesionDeMatches'.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "almacenfotos.h"
#include "anunciador.h"
#include "archivodecisiones.h"
#include "aviso.h"
#include "avisos.h"
#include "carpetascompartidas.h"
#include "chatwindow.h"
#include "fotodelatarjeta.h"
#include "lectura.h"
#include "listaaccesible.h"
#include "novedades.h"
#include "perfilcsv.h"
#include "plazos.h"
#include "transcripcion.h"
#include "ventanaschat.h"

#include <QAccessible>
#include <QAction>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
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

// What reading the profile file skipped: at once when nothing is left to show, else once
// the window is shown.
void avisarDeLaLectura(
    QWidget *ventana, AvisosDeLaVentana *avisos, const UsuariosLeidos &leidos, const QString &ruta)
{
    const QString aviso = avisoDeLectura(leidos.lectura, ruta);
    if (!aviso.isEmpty() && leidos.usuarios.isEmpty())
        avisarSinVentana(ventana, QStringLiteral("Error"), aviso);
    else if (!aviso.isEmpty())
        avisos->avisar(QStringLiteral("Archivo de perfiles"), aviso, true);
}

// What the start found in the decisions file waits until the window is shown.
void avisarDeLaRestauracion(AvisosDeLaVentana *avisos, const QList<Usuario> &usuarios,
    const SesionDeMatches::Restauracion &restauracion)
{
    const QString ruta = rutaArchivoDecisiones();
    if (restauracion.ilegible) {
        qWarning().noquote() << "No se pudieron leer las decisiones en" << ruta << "-"
                             << restauracion.causaLectura;
        if (!restauracion.apartadoComo.isEmpty()) {
            avisos->avisar(QStringLiteral("Decisiones"),
                QStringLiteral("No se pudieron leer tus decisiones guardadas en el archivo %1. Se "
                               "ha apartado como %2 y Kerimba empieza sin likes ni matches.")
                        .arg(ruta, restauracion.apartadoComo)
                    + u'\n' + restauracion.causaLectura,
                true);
        } else {
            qWarning().noquote() << "No se pudo apartar" << ruta << "-"
                                 << restauracion.causaApartado;
            avisos->avisar(QStringLiteral("Decisiones"),
                QStringLiteral("No se pudieron leer tus decisiones guardadas en el archivo %1, ni "
                               "apartarlo. Kerimba empieza sin likes ni matches y esta vez no "
                               "guardará tus decisiones.")
                        .arg(ruta)
                    + u'\n' + restauracion.causaApartado,
                true);
        }
    }
    QStringList nuevos;
    for (const int indice : restauracion.matchesNuevos)
        nuevos.append(usuarios.at(indice).nombre());
    if (!nuevos.isEmpty()) {
        avisos->avisar(QStringLiteral("¡Match!"),
            nuevos.size() == 1
                ? QStringLiteral("¡Tienes un match con %1!").arg(nuevos.first())
                : QStringLiteral("¡Tienes matches nuevos con %1!").arg(enumerar(nuevos)));
    }
}

// With no profile at all there is nothing to cycle through: no end-of-list box,
// and no button that could step to a profile that does not exist.
void mostrarSinPerfiles(Ui::MainWindow *ui)
{
    ui->labelImagen->setText(QStringLiteral("No hay perfiles disponibles"));
    ui->labelImagen->setAlignment(Qt::AlignCenter);
    ui->labelEstado->clear();
    ui->botonLike->setEnabled(false);
    ui->botonDislike->setEnabled(false);
    // A disabled button says nothing by itself about why clicks do nothing.
    ui->botonLike->setToolTip(QStringLiteral("No hay perfiles disponibles"));
    ui->botonDislike->setToolTip(QStringLiteral("No hay perfiles disponibles"));
    describirFoto(ui->labelImagen, nullptr, false);
}

void mostrarAtajos(QWidget *padre)
{
    QMessageBox caja(QMessageBox::Information, QStringLiteral("Atajos de teclado"),
        QStringLiteral("<table cellspacing='4'>"
                       "<tr><td colspan='2'><b>En la ventana principal</b></td></tr>"
                       "<tr><td>←</td><td>Dislike</td></tr>"
                       "<tr><td>→</td><td>Like</td></tr>"
                       "<tr><td>Alt+D, Alt+L, Alt+M</td><td>Dislike, Like, Ver Matches</td></tr>"
                       "<tr><td>Ctrl+Z</td><td>Deshacer la última decisión</td></tr>"
                       "<tr><td>Ctrl+Q</td><td>Salir</td></tr>"
                       "<tr><td>F10, Alt+letra subrayada</td><td>Abrir los menús</td></tr>"
                       "<tr><td colspan='2'><b>En «Tus Matches»</b></td></tr>"
                       "<tr><td>↑ ↓</td><td>Elegir un match</td></tr>"
                       "<tr><td>Intro, Espacio</td><td>Abrir su chat</td></tr>"
                       "<tr><td colspan='2'><b>En un chat</b></td></tr>"
                       "<tr><td>Ctrl+Intro, Alt+E</td><td>Enviar el mensaje</td></tr>"
                       "<tr><td>Intro</td><td>Empezar una línea nueva</td></tr>"
                       "<tr><td>Tab, Mayús+Tab</td><td>Pasar del mensaje a «Enviar», a la "
                       "conversación y volver</td></tr>"
                       "<tr><td>↑ ↓ en la conversación</td><td>Leer los mensajes línea a "
                       "línea</td></tr>"
                       "<tr><td>Esc</td><td>Cerrar el chat</td></tr>"
                       "</table>"),
        QMessageBox::Ok, padre);
    caja.setTextFormat(Qt::RichText);
    caja.exec();
}

void mostrarAcercaDe(QWidget *padre)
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
        QMessageBox::Ok, padre);
    caja.setTextFormat(Qt::RichText);
    caja.exec();
}
}

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(rutaArchivoPerfilesJuntoAlPrograma(), parent)
{ }

MainWindow::MainWindow(const QString &rutaPerfiles, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    m_avisos = new AvisosDeLaVentana(this);
    m_anunciador = new Anunciador(this);
    m_foto = new FotoDeLaTarjeta(ui->labelImagen, &m_sesion, this);
    connect(&m_sesion, &SesionDeMatches::guardadoFallido, this, &MainWindow::avisarGuardadoFallido);
    connect(&m_sesion, &SesionDeMatches::guardadoRecuperado, this,
        [this] { statusBar()->clearMessage(); });
    prepararCompartidas();
    cargarUsuarios(rutaPerfiles);
    crearMenus();
    mostrarDecisiones();
    mostrarUsuarioActual();
    m_foto->esperarPrimera();
    conectar();
    // A stray Space or Enter presses no button: the card, which scrolls with the keys, takes
    // the first focus.
    ui->scrollTarjeta->setFocus();
    // Until the first card is painted its photo has the machine to itself.
    new TrasPrimerPintado(this, [this] {
        m_foto->anticipar();
        leerRestoDePerfiles();
    });
}

MainWindow::~MainWindow()
{
    delete ui;
}

// The profiles of the file, their photos left to the store, which decodes them as cards
// need, and the own user's decisions of earlier runs. A profile file that cannot be
// opened or gave no profile is told at once; rows skipped among good ones are told in one
// box once the window is shown.
void MainWindow::cargarUsuarios(const QString &ruta)
{
    QFile archivo(ruta);
    UsuariosLeidos leidos;
    if (!archivo.open(QIODevice::ReadOnly)) {
        avisarSinVentana(
            this, QStringLiteral("Error"), QStringLiteral("No se pudo abrir el archivo: ") + ruta);
    } else {
        const QByteArray bytes = archivo.readAll();
        leidos = leerUsuarios(
            bytes, m_foto->almacen(), PlazosDeArranque::actuales().perfilesAntesDeLaVentana);
        if (!leidos.lectura.completa) {
            // The first cards now; the rest, the decisions and what was skipped once read.
            m_porLeer.ruta = ruta;
            m_porLeer.bytes = bytes;
            m_sesion.empezar(leidos.usuarios, QString());
            return;
        }
        avisarDeLaLectura(this, m_avisos, leidos, ruta);
    }
    avisarDeLaRestauracion(
        m_avisos, leidos.usuarios, m_sesion.empezar(leidos.usuarios, rutaArchivoDecisiones()));
}

void MainWindow::leerRestoDePerfiles()
{
    if (m_porLeer.bytes.isNull() || m_porLeer.lector)
        return;
    m_porLeer.lector = new QFutureWatcher<UsuariosLeidos>(this);
    connect(m_porLeer.lector, &QFutureWatcherBase::finished, this, &MainWindow::completarPerfiles);
    m_porLeer.lector->setFuture(leerUsuariosAparte(m_porLeer.bytes, m_foto->almacen()));
}

// The whole profile file in place of its first rows, with the decisions of earlier runs
// put back against it: before any decision, list of matches or chat, which need it whole.
bool MainWindow::completarPerfiles()
{
    if (m_porLeer.bytes.isNull())
        return false;
    const UsuariosLeidos leidos = m_porLeer.lector
        ? m_porLeer.lector->future().result()
        : leerUsuarios(m_porLeer.bytes, m_foto->almacen());
    m_porLeer.bytes = QByteArray();
    const int antes = indiceMostrado();
    avisarDeLaRestauracion(
        m_avisos, leidos.usuarios, m_sesion.empezar(leidos.usuarios, rutaArchivoDecisiones()));
    mostrarDecisiones();
    // With the decisions known the run may start on another card: the card shows it, and
    // a Like or Dislike pressed meanwhile is not given to a profile the user has not seen.
    const bool otraTarjeta = indiceMostrado() != antes;
    if (otraTarjeta)
        mostrarUsuarioActual();
    avisarDeLaLectura(this, m_avisos, leidos, m_porLeer.ruta);
    return otraTarjeta;
}

// Every failure is told: the first in a box, the later ones in the status bar, where the
// notice stays until a decision is saved again (with those kept meanwhile).
void MainWindow::avisarGuardadoFallido(const QString &ruta, const QString &causa)
{
    qWarning().noquote() << "No se pudieron guardar las decisiones en" << ruta << "-" << causa;
    const QString texto = QStringLiteral("No se pudieron guardar tus decisiones en el archivo: ")
        + ruta + u'\n' + causa;
    if (!m_guardadoFalloAntes) {
        m_guardadoFalloAntes = true;
        m_avisos->avisar(QStringLiteral("Error"), texto, true);
        return;
    }
    statusBar()->showMessage(QStringLiteral("Tus últimas decisiones no se han guardado: %1 "
                                            "Kerimba lo intentará de nuevo con la próxima.")
                                 .arg(causa));
}

void MainWindow::mostrarUsuarioActual()
{
    if (listaUsuarios().isEmpty()) {
        m_sesion.volverAlPrincipio();
        mostrarSinPerfiles(ui);
        return;
    }
    if (m_sesion.alFinal()) {
        QMessageBox::information(
            this, QStringLiteral("Fin"), QStringLiteral("¡No hay más usuarios disponibles!"));
        m_sesion.volverAlPrincipio();
    }

    const Usuario &usuario = listaUsuarios().at(indiceMostrado());
    ui->labelNombre->setText(QStringLiteral("Nombre: ") + usuario.nombre());
    mostrarEstadoDelPerfil();
    ui->labelCarrera->setText(QStringLiteral("Carrera: ") + usuario.carrera());
    ui->labelIntereses->setText(QStringLiteral("Intereses: ") + usuario.textoIntereses());

    m_foto->mostrar();
    hacerSitioALaTarjeta();
    describirTarjeta();
}

// The card's accessible name and description tell the student, spoken when the focus
// comes to the card; a new card is announced whole, wherever the focus is, as a change of
// description is not spoken. The first card is not: the focus that comes to the window
// says it. Nothing is said when the same card is shown again (a resize).
void MainWindow::describirTarjeta()
{
    const Usuario &usuario = listaUsuarios().at(indiceMostrado());
    const SesionDeMatches::EstadoDePerfil estado = m_sesion.estadoDe(indiceMostrado());
    const QString nombre = nombreDeLaTarjeta(usuario);
    const QString descripcion = descripcionDeLaTarjeta(usuario, estado);
    QWidget *tarjeta = ui->scrollTarjeta;
    if (tarjeta->accessibleName() == nombre && tarjeta->accessibleDescription() == descripcion)
        return;
    const bool primera = tarjeta->accessibleName().isEmpty();
    tarjeta->setAccessibleName(nombre);
    tarjeta->setAccessibleDescription(descripcion);
    if (!primera && isVisible())
        m_anunciador->anunciar(lecturaDeLaTarjeta(usuario, estado));
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    mostrarUsuarioActual();
}

// The buttons, and Left and Right that decide as the two buttons do, from anywhere in the
// window. A click on a disabled button does nothing, and a modal box keeps the window from
// receiving the keys at all.
void MainWindow::conectar()
{
    connect(ui->botonLike, &QPushButton::clicked, this, &MainWindow::manejarLike);
    connect(ui->botonDislike, &QPushButton::clicked, this, &MainWindow::manejarDislike);
    connect(ui->btnVerMatches, &QPushButton::clicked, this, &MainWindow::mostrarListaMatches);
    auto *izquierda = new QShortcut(QKeySequence(Qt::Key_Left), this);
    connect(izquierda, &QShortcut::activated, ui->botonDislike, &QPushButton::click);
    auto *derecha = new QShortcut(QKeySequence(Qt::Key_Right), this);
    connect(derecha, &QShortcut::activated, ui->botonLike, &QPushButton::click);
    // Each button's own key too, which a screen reader tells with the button ("Ver
    // Matches"' with its counter).
    ui->botonDislike->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
    ui->botonLike->setShortcut(QKeySequence(Qt::ALT | Qt::Key_L));
}

// The like is recorded and any match announced while the liked profile is
// still on the card; the next profile comes only after the match box. The card and the
// counter already tell the match while the box is open.
void MainWindow::manejarLike()
{
    if (completarPerfiles() || m_sesion.alFinal())
        return;
    const int conMatch = m_sesion.like();
    mostrarDecisiones();
    mostrarEstadoDelPerfil();
    if (conMatch >= 0) {
        // The name comes from the profile file: shown as typed, never as markup.
        QMessageBox caja(QMessageBox::Information, QStringLiteral("¡Match!"),
            QStringLiteral("¡Tienes un match con %1!").arg(listaUsuarios().at(conMatch).nombre()),
            QMessageBox::Ok, this);
        caja.setTextFormat(Qt::PlainText);
        caja.exec();
    }
    m_sesion.siguiente();
    mostrarUsuarioActual();
}

void MainWindow::manejarDislike()
{
    if (completarPerfiles())
        return;
    const bool deUnMatch = !m_sesion.alFinal()
        && m_sesion.estadoDe(indiceMostrado()) == SesionDeMatches::EstadoDePerfil::Match;
    m_sesion.dislike();
    mostrarDecisiones();
    if (deUnMatch && !m_dislikeDeMatchExplicado) {
        m_dislikeDeMatchExplicado = true;
        explicarDislikeDeMatch(listaUsuarios().at(indiceMostrado()).nombre());
    }
    m_sesion.siguiente();
    mostrarUsuarioActual();
}

// A match is mutual and stays: a Dislike withdraws the like, not the match. Said once a run,
// while the card still shows the student.
void MainWindow::explicarDislikeDeMatch(const QString &nombre)
{
    QMessageBox caja(QMessageBox::Information, QStringLiteral("Match"),
        QStringLiteral("Un Dislike no deshace un match: %1 sigue en tus matches y su chat sigue "
                       "disponible en «Ver Matches». Un match recién hecho se deshace con "
                       "Editar › Deshacer.")
            .arg(nombre),
        QMessageBox::Ok, this);
    caja.setTextFormat(Qt::PlainText);
    caja.exec();
}

// What the own user has decided of the profile on the card.
void MainWindow::mostrarEstadoDelPerfil()
{
    ui->labelEstado->setText(SesionDeMatches::textoDelEstado(m_sesion.estadoDe(indiceMostrado())));
}

// The counter of matches, and whether there is a decision to take back.
void MainWindow::mostrarDecisiones()
{
    seguirCompartidas();
    mostrarContadorDeMatches();
    m_accionDeshacer->setEnabled(m_sesion.puedeDeshacer());
}

void MainWindow::mostrarListaMatches()
{
    completarPerfiles();
    if (listaMatches().isEmpty()) {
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
    const auto abrir = [this, &dialogo](QListWidgetItem *item) {
        const int posicion = item->data(Qt::UserRole).toInt();
        dialogo.close();
        abrirChatConUsuario(posicion);
    };
    // Before the list's accessible name is set, which makes its accessible interface.
    abrirEntradasConSuAccion(lista, [lista, abrir](int fila) { abrir(lista->item(fila)); });
    lista->setAccessibleName(QStringLiteral("Tus matches"));
    lista->setAccessibleDescription(
        QStringLiteral("Intro o Espacio abre el chat con el match elegido, como un clic"));
    for (int i = 0; i < listaMatches().size(); ++i) {
        auto *item = new QListWidgetItem(nombreEnLaLista(i), lista);
        // Entries are told apart by their match, never by their text.
        item->setData(Qt::UserRole, i);
    }
    connect(lista, &QListWidget::itemClicked, lista, abrir, Qt::DirectConnection);
    new TeclasQueAbren(lista, abrir);
    lista->setCurrentRow(0);
    layout->addWidget(lista);
    dialogo.exec();
}

void MainWindow::abrirChatConUsuario(int index)
{
    completarPerfiles();
    if (index < 0 || index >= listaMatches().size())
        return;
    const Match &match = listaMatches().at(index);
    ventanasDeChat()->abrir(
        &listaUsuarios().at(match.usuario1), &listaUsuarios().at(match.usuario2));
}

void MainWindow::crearMenus()
{
    QAction *abrir = ui->menuArchivo->addAction(QStringLiteral("A&brir perfiles…"), this, [this] {
        const QString ruta = QFileDialog::getOpenFileName(this, QStringLiteral("Abrir perfiles"),
            QString(), QStringLiteral("Perfiles CSV (*.csv *.txt);;Todos los archivos (*)"));
        if (!ruta.isEmpty())
            emit perfilesElegidos(ruta);
    });
    abrir->setObjectName(QStringLiteral("accionAbrirPerfiles"));
    abrir->setShortcut(QKeySequence::Open);
    QAction *ejemplo = ui->menuArchivo->addAction(QStringLiteral("&Usar los perfiles de ejemplo"),
        this, [this] { emit perfilesElegidos(QString()); });
    ejemplo->setObjectName(QStringLiteral("accionPerfilesDeEjemplo"));
    ui->menuArchivo->addSeparator();
    QAction *olvidar = ui->menuArchivo->addAction(
        QStringLiteral("&Olvidar mis decisiones…"), this, &MainWindow::olvidarDecisiones);
    olvidar->setObjectName(QStringLiteral("accionOlvidar"));
    olvidar->setEnabled(!listaUsuarios().isEmpty());
    ui->menuArchivo->addSeparator();
    QAction *salir = ui->menuArchivo->addAction(QStringLiteral("&Salir"), this, &QWidget::close);
    salir->setObjectName(QStringLiteral("accionSalir"));
    salir->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    salir->setMenuRole(QAction::QuitRole);

    m_accionDeshacer = ui->menuEditar->addAction(QStringLiteral("&Deshacer"), this, [this] {
        const QList<Match> antes = listaMatches();
        if (!m_sesion.deshacer())
            return;
        if (m_ventanasDeChat)
            m_ventanasDeChat->cerrarDeshechos(antes, listaMatches(), listaUsuarios());
        mostrarDecisiones();
        mostrarUsuarioActual();
    });
    m_accionDeshacer->setObjectName(QStringLiteral("accionDeshacer"));
    m_accionDeshacer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));

    QAction *atajos = ui->menuAyuda->addAction(
        QStringLiteral("&Atajos de teclado"), this, [this] { mostrarAtajos(this); });
    atajos->setObjectName(QStringLiteral("accionAtajos"));
    QAction *acercaDe = ui->menuAyuda->addAction(
        QStringLiteral("A&cerca de Kerimba"), this, [this] { mostrarAcercaDe(this); });
    acercaDe->setObjectName(QStringLiteral("accionAcercaDe"));
    acercaDe->setMenuRole(QAction::AboutRole);

    // F10 opens the first menu, as on the rest of the desktop; Alt and a letter open each.
    auto *abrirMenus = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(abrirMenus, &QShortcut::activated, this,
        [this] { ui->menuBar->setActiveAction(ui->menuArchivo->menuAction()); });
}

// Conversation files stay: only the likes and matches go.
void MainWindow::olvidarDecisiones()
{
    completarPerfiles();
    const QMessageBox::StandardButton respuesta
        = QMessageBox::question(this, QStringLiteral("Olvidar mis decisiones"),
            QStringLiteral("¿Olvidar todos tus likes y matches? Las conversaciones guardadas no se "
                           "borran."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (respuesta != QMessageBox::Yes)
        return;
    const QList<Match> antes = listaMatches();
    m_sesion.olvidar();
    if (m_ventanasDeChat)
        m_ventanasDeChat->cerrarDeshechos(antes, listaMatches(), listaUsuarios());
    mostrarDecisiones();
    mostrarEstadoDelPerfil();
}

// The window's height is the form's and the user's, never the profile's: a long profile
// scrolls inside the card's area, which is as wide as the card's photo box needs. A card
// starts at its photo.
void MainWindow::hacerSitioALaTarjeta()
{
    QScrollArea *zona = ui->scrollTarjeta;
    zona->setMinimumWidth(ui->contenidoTarjeta->minimumSizeHint().width()
        + zona->verticalScrollBar()->sizeHint().width());
    zona->verticalScrollBar()->setValue(0);
    // Not shown yet, the window starts no taller than the screen, its title bar included
    // (the window manager tells its frame only once it is shown).
    if (!isVisible() && screen()) {
        const int marco = style()->pixelMetric(QStyle::PM_TitleBarHeight)
            + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        resize(size().boundedTo(screen()->availableGeometry().size() - QSize(0, marco)));
    }
}

// The pairs' shared folders, one file for the main window and every chat; what arrives in a
// closed chat counts on the matches button and in the list, and the desktop tells of it.
void MainWindow::prepararCompartidas()
{
    m_carpetas = std::make_unique<CarpetasCompartidas>();
    m_novedades = new NovedadesDeChats(m_carpetas.get(), this);
    connect(m_novedades, &NovedadesDeChats::cuentasCambiadas, this,
        &MainWindow::mostrarContadorDeMatches);
    connect(m_novedades, &NovedadesDeChats::mensajesLlegados, this,
        [this](const NovedadesDeChats::Par &par, const QList<MensajeCompartido> &mensajes) {
            for (const Usuario &usuario : listaUsuarios())
                if (usuario.claveConversacion() == par.second) {
                    avisarDeMensaje(usuario.nombre(), mensajes.last().mensaje.texto);
                    return;
                }
        });
}

VentanasDeChat *MainWindow::ventanasDeChat()
{
    if (!m_ventanasDeChat) {
        m_ventanasDeChat = new VentanasDeChat(this, m_carpetas.get());
        const auto par = [](const Usuario *propio, const Usuario *otro) {
            return NovedadesDeChats::Par(propio->claveConversacion(), otro->claveConversacion());
        };
        connect(m_ventanasDeChat, &VentanasDeChat::chatAbierto, m_novedades,
            [this, par](const Usuario *propio, const Usuario *otro) {
                m_novedades->abierto(par(propio, otro));
            });
        connect(m_ventanasDeChat, &VentanasDeChat::chatCerrado, m_novedades,
            [this, par](const Usuario *propio, const Usuario *otro) {
                m_novedades->cerrado(par(propio, otro));
            });
    }
    return m_ventanasDeChat;
}

void MainWindow::seguirCompartidas()
{
    QList<NovedadesDeChats::Par> cerrados;
    for (const Match &match : listaMatches()) {
        const Usuario *propio = &listaUsuarios().at(match.usuario1);
        const Usuario *otro = &listaUsuarios().at(match.usuario2);
        if (!m_ventanasDeChat || !m_ventanasDeChat->estaAbierto(propio, otro))
            cerrados.append({ propio->claveConversacion(), otro->claveConversacion() });
    }
    m_novedades->seguir(cerrados);
}

// How many matches, and how many messages arrived in their closed chats.
void MainWindow::mostrarContadorDeMatches()
{
    const qsizetype nuevos = m_novedades->totalNuevos();
    QString texto = QStringLiteral("Ver Matches (%1)").arg(listaMatches().size());
    if (nuevos == 1)
        texto += QStringLiteral(" · 1 nuevo");
    else if (nuevos > 1)
        texto += QStringLiteral(" · %1 nuevos").arg(nuevos);
    ui->btnVerMatches->setText(texto);
    // Its own key, which a new text takes away.
    ui->btnVerMatches->setShortcut(QKeySequence(Qt::ALT | Qt::Key_M));
}

// The match's name, and how many messages arrived since its chat was last open.
QString MainWindow::nombreEnLaLista(int match) const
{
    const Match &elegido = listaMatches().at(match);
    const QString nombre = textoEnUnaLinea(listaUsuarios().at(elegido.usuario2).nombre());
    const qsizetype nuevos = m_novedades->nuevos(
        NovedadesDeChats::Par(listaUsuarios().at(elegido.usuario1).claveConversacion(),
            listaUsuarios().at(elegido.usuario2).claveConversacion()));
    return nuevos > 0 ? nombre + QStringLiteral(" (%1)").arg(nuevos) : nombre;
}
