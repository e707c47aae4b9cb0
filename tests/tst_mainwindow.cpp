// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "almacenfotos.h"
#include "apoyo.h"
#include "fotos.h"
#include "miniaturas.h"

#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QToolBar>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {
// The header line ends in CRLF, so the rows put after it start on their own line.
const QByteArray cabecera = cabeceraPerfiles + "\r\n";

// Gives each profile a colour of its own to be recognised by. Hues step by 29 degrees: profile 1
// has 29, profile 11 has 319. Among the 12 profiles used here the nearest hues differ by 29
// degrees, about 106 steps in one channel, far beyond the tolerance of perfilDelColor().
QColor colorDe(int i)
{
    return QColor::fromHsv((i * 29) % 360, 255, 220);
}

// Which profile's colour a shown photo has: -1 for none of the first `cuantos`.
int perfilDelColor(const QPixmap &foto, int cuantos)
{
    // The photos are filled with one colour, so the centre pixel stands for the whole and keeps
    // clear of edges blended by scaling. The pixmap must not be null; both callers check that
    // first.
    const QColor visto = foto.toImage().pixelColor(foto.width() / 2, foto.height() / 2);
    for (int i = 0; i < cuantos; ++i) {
        const QColor color = colorDe(i);
        // A difference of up to 11 in each channel is accepted, which leaves room for rounding
        // when the photo is scaled and converted.
        if (qAbs(visto.red() - color.red()) < 12 && qAbs(visto.green() - color.green()) < 12
            && qAbs(visto.blue() - color.blue()) < 12)
            return i;
    }
    return -1;
}

// The same picture but for rounding: no channel of any pixel off by more than a few steps
// on average.
bool casiIguales(const QImage &a, const QImage &b)
{
    // Equal sizes are needed before the loop, which reads both pictures at the same coordinates.
    if (a.size() != b.size())
        return false;
    // Both pictures are brought to one format, so a different pixel layout or alpha channel does
    // not count as a difference.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 diferencia = 0;
    for (int fila = 0; fila < x.height(); ++fila) {
        for (int columna = 0; columna < x.width(); ++columna) {
            const QRgb p = x.pixel(columna, fila), q = y.pixel(columna, fila);
            diferencia += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q))
                + qAbs(qBlue(p) - qBlue(q));
        }
    }
    // The sum covers three channels of each pixel, so the limit is an average of 4 steps per
    // channel: a 250 × 187 picture must stay below 561000. Two null images do not count as equal,
    // since 0 < 0 is false.
    return diferencia < qint64(x.width()) * x.height() * 3 * 4;
}

// Checks every paint of the photo box: whatever photo it paints is the shown profile's.
class VigiaFoto : public QObject
{
public:
    // Installs itself on the photo label and keeps a reference to the window, so the window has to
    // outlive it. Declaring it after the window ensures that.
    VigiaFoto(const MainWindow &ventana, int cuantos)
        : m_ventana(ventana)
        , m_cuantos(cuantos)
    {
        etiqueta(ventana, "labelImagen")->installEventFilter(this);
    }
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        // The filter runs before the label handles the event, so the pixmap read here is the one
        // about to be painted.
        if (evento->type() == QEvent::Paint) {
            // The cast holds because the filter is installed on one object only, and that is a
            // QLabel.
            const QPixmap foto = static_cast<QLabel *>(objeto)->pixmap();
            if (!foto.isNull()) {
                ++pintadas;
                const int de = perfilDelColor(foto, m_cuantos);
                // A photo matching none of the known colours gives -1, which is no card's index,
                // so it is listed as foreign too.
                if (de != m_ventana.indiceMostrado())
                    ajenas << QStringLiteral("card %1 painted profile %2's photo")
                                  .arg(m_ventana.indiceMostrado())
                                  .arg(de);
            }
        }
        // Returning false hands the event on to the label, which still paints itself.
        return false;
    }
    // Counts the paints that had a photo, so that a test can tell "no foreign photo" from "no
    // photo painted at all".
    int pintadas = 0;
    QStringList ajenas;

private:
    const MainWindow &m_ventana;
    int m_cuantos;
};
}

// Covers the generated form on its own, then the whole window: loading the CSV file, stepping
// through the cards, and showing photos that may be missing, large, slow or held as thumbnails.
// The form cases use a plain QMainWindow; the others build MainWindow from a file, mostly one
// written in the case's temporary folder, and read its labels and profile list back.
class TestMainWindow : public PruebaAislada
{
    Q_OBJECT

private slots:

    void formulario_data();
    void formulario();
    void formularioTamanosYOrden();
    void formularioConservaNombre();

    void cargaLaMuestraJuntoAlEjecutable();
    void archivoQueNoAbre_data();
    void archivoQueNoAbre();
    void sinPerfiles_data();
    void sinPerfiles();
    void recorreElCiclo();
    void unSoloPerfil();
    void fotoFaltanteYSiguiente();
    void fotoAjustadaALaCaja_data();
    void fotoAjustadaALaCaja();
    void redimensionarRellena();
    void fotoDeCamara();
    void fotosQueFallanEnOrden();
    void pasosRapidosMuestranSuFoto_data();
    void pasosRapidosMuestranSuFoto();
    void cacheDeMiniaturas_data();
    void cacheDeMiniaturas();

private:
    QString archivoPerfiles(const QByteArray &filas);
};

// Writes the header and the given rows to usuarios.csv in the test's folder and returns the path
// for the window. The rows bring their own line ends. A second call in the same case overwrites
// the first file, since the name is fixed.
QString TestMainWindow::archivoPerfiles(const QByteArray &filas)
{
    const QString ruta = m_dir->filePath("usuarios.csv");
    escribirArchivo(ruta, cabecera + filas);
    return ruta;
}

void TestMainWindow::formulario_data()
{
    QTest::addColumn<QString>("objeto");
    QTest::addColumn<QByteArray>("propiedad");
    // The expected value is a QVariant because one table holds strings, sizes, flags, enums, a
    // bool and a rectangle.
    QTest::addColumn<QVariant>("valor");

    QTest::newRow("window title") << "MainWindow" << QByteArray("windowTitle")
                                  << QVariant("Kerimba");
    QTest::newRow("window style") << "MainWindow" << QByteArray("styleSheet")
                                  << QVariant("QMainWindow {\n    background-color: #f5f5f5;\n}");
    QTest::newRow("banner") << "labelTitulo" << QByteArray("text")
                            << QVariant("<h1 style='color: #2e86c1;'>Kerimba</h1>");
    // The value is wrapped as Qt::Alignment, the flags type of the property, and not as the bare
    // Qt::AlignCenter enumerator, so that both sides can be compared.
    QTest::newRow("banner alignment") << "labelTitulo" << QByteArray("alignment")
                                      << QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    QTest::newRow("banner format")
        << "labelTitulo" << QByteArray("textFormat") << QVariant::fromValue(Qt::AutoText);
    QTest::newRow("group title") << "groupBoxPerfil" << QByteArray("title") << QVariant("Perfil");
    QTest::newRow("group style")
        << "groupBoxPerfil" << QByteArray("styleSheet")
        << QVariant("QGroupBox {\n    border: 1px solid #ccc;\n    border-radius: 5px;\n"
                    "    margin-top: 10px;\n    padding-top: 15px;\n}");
    QTest::newRow("photo box empty") << "labelImagen" << QByteArray("text") << QVariant("");
    QTest::newRow("photo box min")
        << "labelImagen" << QByteArray("minimumSize") << QVariant(QSize(250, 250));
    // With the same minimum and maximum, the photo box stays 250 × 250 whatever the window's size.
    // The cases on photo fitting count on this.
    QTest::newRow("photo box max")
        << "labelImagen" << QByteArray("maximumSize") << QVariant(QSize(250, 250));
    QTest::newRow("photo box frame")
        << "labelImagen" << QByteArray("frameShape") << QVariant::fromValue(QFrame::Box);
    QTest::newRow("photo box alignment") << "labelImagen" << QByteArray("alignment")
                                         << QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    QTest::newRow("photo box style")
        << "labelImagen" << QByteArray("styleSheet")
        << QVariant("background-color: white;\nborder: 1px solid #ddd;\nborder-radius: 5px;");
    QTest::newRow("name") << "labelNombre" << QByteArray("text") << QVariant("Nombre: ");
    QTest::newRow("name style") << "labelNombre" << QByteArray("styleSheet")
                                << QVariant(
                                       "font-weight: bold; \nfont-size: 12pt;\nmargin-top: 10px;");
    QTest::newRow("name wraps") << "labelNombre" << QByteArray("wordWrap") << QVariant(true);
    QTest::newRow("decided state empty") << "labelEstado" << QByteArray("text") << QVariant("");
    QTest::newRow("decided state style")
        << "labelEstado" << QByteArray("styleSheet")
        << QVariant("font-size: 10pt;\nfont-weight: bold;\ncolor: #2e86c1;");
    // With PlainText, characters such as < in the label are shown as they are and never read as
    // markup.
    QTest::newRow("decided state as typed")
        << "labelEstado" << QByteArray("textFormat") << QVariant::fromValue(Qt::PlainText);
    // StrongFocus lets the card take the focus both by Tab and by click, so its scroll area can be
    // moved from the keyboard.
    QTest::newRow("card takes the focus")
        << "scrollTarjeta" << QByteArray("focusPolicy") << QVariant::fromValue(Qt::StrongFocus);
    QTest::newRow("degree") << "labelCarrera" << QByteArray("text") << QVariant("Carrera: ");
    QTest::newRow("degree style") << "labelCarrera" << QByteArray("styleSheet")
                                  << QVariant("font-size: 11pt;");
    QTest::newRow("degree wraps") << "labelCarrera" << QByteArray("wordWrap") << QVariant(true);
    QTest::newRow("interests") << "labelIntereses" << QByteArray("text") << QVariant("Intereses: ");
    QTest::newRow("interests style")
        << "labelIntereses" << QByteArray("styleSheet") << QVariant("font-size: 11pt;");
    QTest::newRow("interests wrap") << "labelIntereses" << QByteArray("wordWrap") << QVariant(true);
    QTest::newRow("dislike") << "botonDislike" << QByteArray("text") << QVariant("👎 Dislike");
    QTest::newRow("dislike style")
        << "botonDislike" << QByteArray("styleSheet")
        << QVariant("QPushButton {\n    font-size: 16px;\n    padding: 10px;\n"
                    "    background-color: #ff6b6b;\n    color: white;\n    border-radius: 5px;\n"
                    "    min-width: 100px;\n    border: none;\n}\nQPushButton:hover {\n"
                    "    background-color: #e74c3c;\n}\nQPushButton:disabled {\n"
                    "    background-color: #d5d5d5;\n    color: #8a8a8a;\n}");
    QTest::newRow("like") << "botonLike" << QByteArray("text") << QVariant("👍 Like");
    QTest::newRow("like style")
        << "botonLike" << QByteArray("styleSheet")
        << QVariant("QPushButton {\n    font-size: 16px;\n    padding: 10px;\n"
                    "    background-color: #51cf66;\n    color: white;\n    border-radius: 5px;\n"
                    "    min-width: 100px;\n    border: none;\n}\nQPushButton:hover {\n"
                    "    background-color: #27ae60;\n}\nQPushButton:disabled {\n"
                    "    background-color: #d5d5d5;\n    color: #8a8a8a;\n}");
    QTest::newRow("matches") << "btnVerMatches" << QByteArray("text")
                             << QVariant("Ver Matches (0)");
    QTest::newRow("matches style")
        << "btnVerMatches" << QByteArray("styleSheet")
        << QVariant("QPushButton {\n    font-size: 14px;\n    padding: 8px;\n"
                    "    background-color: #3498db;\n    color: white;\n    border-radius: 5px;\n"
                    "    border: none;\n    margin-top: 10px;\n}\nQPushButton:hover {\n"
                    "    background-color: #2980b9;\n}");
    // The titles read "Archivo", "Editar", "Ayuda", each with its underlined letter.
    QTest::newRow("menu Archivo") << "menuArchivo" << QByteArray("title") << QVariant("&Archivo");
    QTest::newRow("menu Editar") << "menuEditar" << QByteArray("title") << QVariant("&Editar");
    // The marked letter is the y because Alt+A already belongs to Archivo.
    QTest::newRow("menu Ayuda") << "menuAyuda" << QByteArray("title") << QVariant("A&yuda");
    // formulario() never shows its window, so this is the geometry that setupUi() sets, before any
    // layout has run.
    QTest::newRow("menu bar geometry")
        << "menuBar" << QByteArray("geometry") << QVariant(QRect(0, 0, 500, 22));
}

void TestMainWindow::formulario()
{
    QFETCH(QString, objeto);
    QFETCH(QByteArray, propiedad);
    QFETCH(QVariant, valor);

    // A plain QMainWindow takes the form alone, so the values read are those of the form and not
    // ones that MainWindow's code sets later.
    QMainWindow ventana;
    Ui::MainWindow ui;
    ui.setupUi(&ventana);

    // findChild() searches only below the window, so rows about the window itself are told apart
    // by its object name.
    QObject *destino
        = objeto == ventana.objectName() ? &ventana : ventana.findChild<QObject *>(objeto);
    // A widget missing from the form ends the row with its name, before the pointer is used.
    QVERIFY2(destino, qPrintable(objeto));
    QVariant actual = destino->property(propiedad);
    // A property may read back in another type than the one expected, and variants of unlike types
    // may not compare as equal. The actual value is converted where it can be; otherwise it stays
    // as it is and the comparison reports it.
    if (valor.metaType() != actual.metaType() && actual.canConvert(valor.metaType()))
        actual.convert(valor.metaType());
    QCOMPARE(actual, valor);
}

void TestMainWindow::formularioTamanosYOrden()
{
    QMainWindow ventana;
    Ui::MainWindow ui;
    ui.setupUi(&ventana);
    // The window had no name before setupUi(), so it gets the form's name.
    // formularioConservaNombre() covers a window that already has one.
    QCOMPARE(ventana.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(ventana.size(), QSize(500, 650));
    QCOMPARE(ventana.centralWidget(), ui.centralWidget);
    QCOMPARE(ventana.menuBar(), ui.menuBar);
    QCOMPARE(ventana.statusBar(), ui.statusBar);
    // No empty tool bar, whose context menu would hold one blank entry.
    QVERIFY(ventana.findChildren<QToolBar *>().isEmpty());
    // The form declares the three menus without entries, and below they must stand in the bar in
    // the order Archivo, Editar, Ayuda.
    QVERIFY(ui.menuArchivo->actions().isEmpty());
    QVERIFY(ui.menuEditar->actions().isEmpty());
    QVERIFY(ui.menuAyuda->actions().isEmpty());
    QCOMPARE(ui.menuBar->actions(),
        (QList<QAction *> { ui.menuArchivo->menuAction(), ui.menuEditar->menuAction(),
            ui.menuAyuda->menuAction() }));
    QVERIFY(ui.statusBar->currentMessage().isEmpty());

    // Top to bottom: banner, the card and a gap below it (they scroll together when the
    // window is short), the two buttons, the matches button.
    QCOMPARE(ui.verticalLayout->count(), 4);
    QCOMPARE(ui.verticalLayout->itemAt(0)->widget(), ui.labelTitulo);
    QCOMPARE(ui.verticalLayout->itemAt(1)->widget(), ui.scrollTarjeta);
    QCOMPARE(ui.verticalLayout->itemAt(2)->layout(), ui.horizontalLayout);
    QCOMPARE(ui.verticalLayout->itemAt(3)->widget(), ui.btnVerMatches);
    QCOMPARE(ui.scrollTarjeta->widget(), ui.contenidoTarjeta);
    // Being resizable, the scroll area stretches its contents to its own size, which lets the gap
    // below the card grow with the window.
    QVERIFY(ui.scrollTarjeta->widgetResizable());
    QCOMPARE(ui.verticalLayoutTarjeta->count(), 2);
    QCOMPARE(ui.verticalLayoutTarjeta->itemAt(0)->widget(), ui.groupBoxPerfil);
    QCOMPARE(ui.verticalLayoutTarjeta->itemAt(1)->spacerItem(), ui.verticalSpacer);
    // The gap takes what the card leaves, and gives the card's scroll nothing to reach.
    QCOMPARE(ui.verticalSpacer->sizeHint(), QSize(20, 0));
    QCOMPARE(ui.verticalSpacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(ui.verticalSpacer->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(ui.verticalLayout_2->count(), 5);
    QCOMPARE(ui.verticalLayout_2->itemAt(0)->widget(), ui.labelImagen);
    QCOMPARE(ui.verticalLayout_2->itemAt(1)->widget(), ui.labelNombre);
    QCOMPARE(ui.verticalLayout_2->itemAt(2)->widget(), ui.labelEstado);
    QCOMPARE(ui.verticalLayout_2->itemAt(3)->widget(), ui.labelCarrera);
    QCOMPARE(ui.verticalLayout_2->itemAt(4)->widget(), ui.labelIntereses);
    QCOMPARE(ui.horizontalLayout->itemAt(0)->widget(), ui.botonDislike);
    QCOMPARE(ui.horizontalLayout->itemAt(1)->widget(), ui.botonLike);

    // The positions compared from here on are real only after the layouts have run, so the window
    // has to be on screen first.
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QVERIFY(ui.botonDislike->geometry().right() < ui.botonLike->geometry().left());
    QCOMPARE(ui.labelImagen->size(), cajaFoto);

    // A taller window gives its extra height to the gap, not to the card.
    const QRect tarjeta = ui.groupBoxPerfil->geometry();
    const int botonesArriba = ui.botonLike->mapTo(&ventana, QPoint()).y();
    ventana.resize(500, 900);
    // The height goes from 650 to 900, so the buttons must move down by exactly 250. The
    // comparison is retried because the resize and the new layout can take some turns of the event
    // loop.
    QTRY_COMPARE(ui.botonLike->mapTo(&ventana, QPoint()).y(), botonesArriba + 250);
    QCOMPARE(ui.groupBoxPerfil->geometry(), tarjeta);
    QCOMPARE(ui.labelImagen->size(), cajaFoto);
}

// A name given before setupUi() must survive it, while the rest of the form, such as the title, is
// still applied.
void TestMainWindow::formularioConservaNombre()
{
    QMainWindow ventana;
    ventana.setObjectName("principal");
    Ui::MainWindow ui;
    ui.setupUi(&ventana);
    QCOMPARE(ventana.objectName(), QStringLiteral("principal"));
    QCOMPARE(ventana.windowTitle(), QStringLiteral("Kerimba"));
}

void TestMainWindow::cargaLaMuestraJuntoAlEjecutable()
{
    RespondedorModales modales;
    // The log capture starts before the window is built, so that messages from loading the file
    // and the first photo are caught.
    CapturaLog log;
    // No path is given, so the window finds the sample by its own default. An empty box list means
    // that the file opened and had usable rows.
    MainWindow ventana;
    QVERIFY(modales.cajas.isEmpty());

    const QList<Usuario> &usuarios = ventana.listaUsuarios();
    QCOMPARE(usuarios.size(), 10);
    QCOMPARE(usuarios.at(2).carrera(), QStringLiteral("Derecho"));
    QCOMPARE(ventana.indiceMostrado(), 0);

    // Only the first card's photo was tried so far, and it loads.
    QCOMPARE(log.mensajes(), QStringList());

    QCOMPARE(etiqueta(ventana, "labelNombre")->text(), "Nombre: " + usuarios.at(0).nombre());
    QCOMPARE(etiqueta(ventana, "labelCarrera")->text(),
        QStringLiteral("Carrera: Ingeniería Informática"));
    QCOMPARE(etiqueta(ventana, "labelIntereses")->text(),
        QStringLiteral("Intereses: Programación, Videojuegos, Robótica"));
    // The pixmap is there right after the constructor, with no waiting and without the window
    // being shown.
    QVERIFY(!etiqueta(ventana, "labelImagen")->pixmap().isNull());
    QVERIFY(boton(ventana, "botonLike")->isEnabled());

    // Each card shows its photo with its text, at once; a photo the bundle lacks is told
    // once, when its card first comes, and never again in the next cycle.
    const QString prefijo = QStringLiteral("No se pudo cargar la imagen:");
    QStringList esperados;
    // Photos 7 to 10 are the ones expected to fail. They belong to profiles 6 to 9, since the file
    // names count from 1 and the profiles from 0.
    for (int i = 7; i <= 10; ++i)
        esperados
            << QStringLiteral("No se pudo cargar la imagen: \":/imagenes/usuario%1.jpg\"").arg(i);
    QLabel *imagen = etiqueta(ventana, "labelImagen");
    // Twenty clicks make two full cycles: the first brings each failure message once, the second
    // must bring none.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseClick(boton(ventana, "botonDislike"), Qt::LeftButton);
            // Click i leads to profile i, and the tenth leads back to profile 0.
            const int mostrado = i % 10;
            QCOMPARE(ventana.indiceMostrado(), mostrado);
            QCOMPARE(etiqueta(ventana, "labelNombre")->text(),
                "Nombre: " + usuarios.at(mostrado).nombre());
            if (mostrado < 6) {
                QVERIFY(!imagen->pixmap().isNull());
            } else {
                QVERIFY(imagen->pixmap().isNull());
                QCOMPARE(imagen->text(), QStringLiteral("No hay imagen disponible"));
            }
            // The messages must grow with the cards: at profile 6 one is expected, mid(0, 1), and
            // at profile 9 all four, mid(0, 4).
            if (vuelta == 0 && mostrado >= 6)
                QCOMPARE(log.mensajes().filter(prefijo), esperados.mid(0, mostrado - 5));
        }
    }
    QCOMPARE(log.mensajes().filter(prefijo), esperados);
    // Each cycle ends in one box, and the missing photos open none.
    QCOMPARE(modales.titulos(), (QStringList { "Fin", "Fin" }));
}

void TestMainWindow::archivoQueNoAbre_data()
{
    QTest::addColumn<QString>("causa");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("a directory where the file should be") << "directory";
    QTest::newRow("no read permission") << "unreadable";
#ifdef Q_OS_WIN
    // ArchivoBloqueado is used on Windows only, so the row exists only there.
    QTest::newRow("locked by the spreadsheet that edits it") << "locked";
#endif
}

// One box says the file did not open, before any window shows; the window has no profiles,
// and what stands at the path is left as it was.
void TestMainWindow::archivoQueNoAbre()
{
    QFETCH(QString, causa);
    const QString ruta = m_dir->filePath("usuarios.csv");
    // The header and one row with all six fields would give one profile if the file were read, so
    // the empty list checked below shows that it was not.
    const QByteArray contenido = cabecera + "Ana,Med,21,1,\"Cine\",\r\n";
#ifdef Q_OS_WIN
    // The optional lets the lock be taken for this cause only and released before the end of the
    // case, when the contents are read back.
    std::optional<ArchivoBloqueado> bloqueo;
#endif
    if (causa == u"directory") {
        QVERIFY(QDir().mkdir(ruta));
    } else if (causa == u"locked") {
#ifdef Q_OS_WIN
        escribirArchivo(ruta, contenido);
        // The file has to be written first, because the lock would get in the way of the test's
        // own writing.
        bloqueo.emplace(ruta);
        QVERIFY(bloqueo->isValid());
#endif
    } else if (causa == u"unreadable") {
#ifdef Q_OS_WIN
        QSKIP("Windows cannot keep a file's owner from reading it through its attributes");
#endif
        escribirArchivo(ruta, contenido);
        // Only the owner's write permission is left, so opening the file for reading should fail.
        QVERIFY(QFile::setPermissions(ruta, QFileDevice::WriteOwner));
        // Root, for one, reads the file whatever its permissions say.
        QFile prueba(ruta);
        if (prueba.open(QIODevice::ReadOnly))
            QSKIP("this user reads files without read permission (root does), so the case "
                  "cannot be made here");
    }

    // The error box opens inside the window's constructor, so the responder has to be in place
    // before it.
    RespondedorModales modales;
    MainWindow ventana(ruta);
    QCOMPARE(modales.cajas.size(), 1);
    const CajaVista caja = modales.cajas.first();
    QCOMPARE(caja.titulo, QStringLiteral("Error"));
    QCOMPARE(caja.texto, "No se pudo abrir el archivo: " + ruta);
    QCOMPARE(caja.padre, QStringLiteral("MainWindow"));
    QVERIFY2(caja.otrasVisibles.isEmpty(), "the box comes before any window is shown");
    QVERIFY(ventana.listaUsuarios().isEmpty());
    QCOMPARE(
        etiqueta(ventana, "labelImagen")->text(), QStringLiteral("No hay perfiles disponibles"));

    const QFileInfo info(ruta);
    if (causa == u"missing") {
        // The failed load must not leave a new, empty file at the path.
        QVERIFY(!info.exists());
    } else if (causa == u"directory") {
        QVERIFY(info.isDir());
        QVERIFY(QDir(ruta).isEmpty());
    } else if (causa == u"locked") {
#ifdef Q_OS_WIN
        // The lock has to go before the test itself can read the file.
        bloqueo.reset();
        QCOMPARE(leerArchivo(ruta), contenido);
#endif
    } else {
        // The permissions are checked before the next line gives back the right to read, which the
        // comparison of the contents needs.
        QVERIFY(!(info.permissions() & QFileDevice::ReadOwner));
        QVERIFY(QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(leerArchivo(ruta), contenido);
    }
}

void TestMainWindow::sinPerfiles_data()
{
    QTest::addColumn<QByteArray>("contenido");
    // Tells whether a box is expected: true for the rows that have data lines but not one with six
    // columns.
    QTest::addColumn<bool>("avisa");
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("header only") << cabecera << false;
    // A line holding only spaces counts as empty, so it does not call for the warning.
    QTest::newRow("header and empty lines") << QByteArray(cabecera + "\r\n  \r\n") << false;
    // The row has five fields, with the image column absent altogether and not just empty.
    QTest::newRow("no row with six fields")
        << QByteArray(cabecera + "Ana,Med,21,1,\"x\"\r\n") << true;
    // The quote opened before Med is never closed, so the line break and Eva's whole row become
    // part of that field. What is left is one row of two fields.
    QTest::newRow("unclosed quote takes every row")
        << QByteArray(cabecera + "Ana,\"Med,21,1,x,a.jpg\r\nEva,Der,22,0,y,b.jpg\r\n") << true;
}

void TestMainWindow::sinPerfiles()
{
    QFETCH(QByteArray, contenido);
    QFETCH(bool, avisa);
    const QString ruta = m_dir->filePath("usuarios.csv");
    escribirArchivo(ruta, contenido);

    RespondedorModales modales;
    MainWindow ventana(ruta);
    // Lines that all lack columns are told; a file without data lines is not.
    QCOMPARE(modales.cajas.size(), avisa ? 1 : 0);
    if (avisa) {
        const CajaVista caja = modales.cajas.first();
        QCOMPARE(caja.titulo, QStringLiteral("Error"));
        QCOMPARE(caja.texto,
            "El archivo " + ruta
                + " no tiene ninguna línea con las seis columnas (Nombre, "
                  "Carrera, Edad, DioLike, Intereses, Imagen).");
        QCOMPARE(caja.padre, QStringLiteral("MainWindow"));
    }
    // The window must come up even without profiles, with the notice in the photo box and the bare
    // label prefixes of the form.
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    QLabel *imagen = etiqueta(ventana, "labelImagen");
    QCOMPARE(imagen->text(), QStringLiteral("No hay perfiles disponibles"));
    QCOMPARE(imagen->alignment(), Qt::Alignment(Qt::AlignCenter));
    QVERIFY(imagen->pixmap().isNull());
    QCOMPARE(etiqueta(ventana, "labelNombre")->text(), QStringLiteral("Nombre: "));
    QCOMPARE(etiqueta(ventana, "labelCarrera")->text(), QStringLiteral("Carrera: "));
    QCOMPARE(etiqueta(ventana, "labelIntereses")->text(), QStringLiteral("Intereses: "));
    QVERIFY(!boton(ventana, "botonLike")->isEnabled());
    QVERIFY(!boton(ventana, "botonDislike")->isEnabled());

    // Whatever still reaches the window leaves it calm.
    QVERIFY(QMetaObject::invokeMethod(&ventana, "manejarLike"));
    QVERIFY(QMetaObject::invokeMethod(&ventana, "manejarDislike"));
    ventana.resize(600, 800);
    // The short wait lets the resize and anything queued by the calls above take effect before the
    // checks.
    QTest::qWait(50);
    QCOMPARE(ventana.indiceMostrado(), 0);
    QCOMPARE(imagen->text(), QStringLiteral("No hay perfiles disponibles"));
    QCOMPARE(modales.cajas.size(), avisa ? 1 : 0);
}

void TestMainWindow::recorreElCiclo()
{
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    const QList<Usuario> &usuarios = ventana.listaUsuarios();
    QCOMPARE(usuarios.size(), 10);

    // Nine clicks go from profile 0 to profile 9 without a box. The tenth, after the loop, brings
    // "Fin" and the first card again.
    for (int paso = 1; paso <= 9; ++paso) {
        QTest::mouseClick(boton(ventana, "botonDislike"), Qt::LeftButton);
        QCOMPARE(ventana.indiceMostrado(), paso);
        QCOMPARE(etiqueta(ventana, "labelNombre")->text(), "Nombre: " + usuarios.at(paso).nombre());
        QCOMPARE(
            etiqueta(ventana, "labelCarrera")->text(), "Carrera: " + usuarios.at(paso).carrera());
        QCOMPARE(etiqueta(ventana, "labelIntereses")->text(),
            "Intereses: " + usuarios.at(paso).textoIntereses());
        // The age is read from the file but must not show in any of these labels. The check looks
        // for its digits anywhere in the text.
        const QString edad = QString::number(usuarios.at(paso).edad());
        for (const char *nombre : { "labelNombre", "labelCarrera", "labelIntereses" })
            QVERIFY(!etiqueta(ventana, nombre)->text().contains(edad));
    }
    QVERIFY(modales.cajas.isEmpty());

    QTest::mouseClick(boton(ventana, "botonDislike"), Qt::LeftButton);
    QCOMPARE(modales.titulos(), QStringList { "Fin" });
    QCOMPARE(modales.textos(), QStringList { "¡No hay más usuarios disponibles!" });
    QCOMPARE(modales.cajas.first().padre, QStringLiteral("MainWindow"));
    QCOMPARE(ventana.indiceMostrado(), 0);
    QCOMPARE(etiqueta(ventana, "labelNombre")->text(), "Nombre: " + usuarios.at(0).nombre());
    QVERIFY(!etiqueta(ventana, "labelImagen")->pixmap().isNull());
}

// With a single profile each click ends the list, so the number of boxes equals the number of
// clicks. The second click is a Like, and although the row has DioLike 1 the box is still "Fin":
// profile 0 is the own one and makes no match.
void TestMainWindow::unSoloPerfil()
{
    const QString ruta
        = archivoPerfiles("Ana Ruiz,Medicina,21,1,\"Piano\",:/imagenes/usuario2.jpg\r\n");
    RespondedorModales modales;
    MainWindow ventana(ruta);
    for (int vez = 1; vez <= 3; ++vez) {
        QTest::mouseClick(boton(ventana, vez % 2 ? "botonDislike" : "botonLike"), Qt::LeftButton);
        QCOMPARE(modales.cajas.size(), vez);
        QCOMPARE(modales.cajas.last().titulo, QStringLiteral("Fin"));
        QCOMPARE(ventana.indiceMostrado(), 0);
        QCOMPARE(etiqueta(ventana, "labelNombre")->text(), QStringLiteral("Nombre: Ana Ruiz"));
    }
}

void TestMainWindow::fotoFaltanteYSiguiente()
{
    // The three rows are a photo path that fails, no path at all, and a photo that loads. The
    // first two must look the same on the card, and only the first is logged.
    const QString ruta = archivoPerfiles("Ana,Med,21,0,\"\",:/imagenes/usuario9.jpg\r\n"
                                         "Eva,Der,22,0,\"\",\r\n"
                                         "Luz,Arq,23,0,\"Cine\",:/imagenes/usuario3.jpg\r\n");
    CapturaLog log;
    MainWindow ventana(ruta);
    QLabel *imagen = etiqueta(ventana, "labelImagen");

    QCOMPARE(imagen->text(), QStringLiteral("No hay imagen disponible"));
    QCOMPARE(imagen->alignment(), Qt::Alignment(Qt::AlignCenter));
    QVERIFY(imagen->pixmap().isNull());
    QCOMPARE(etiqueta(ventana, "labelIntereses")->text(), QStringLiteral("Intereses: "));

    QTest::mouseClick(boton(ventana, "botonDislike"), Qt::LeftButton);
    QCOMPARE(imagen->text(), QStringLiteral("No hay imagen disponible"));

    QTest::mouseClick(boton(ventana, "botonDislike"), Qt::LeftButton);
    // The notice of the earlier cards must be gone once a photo is shown.
    QVERIFY(imagen->text().isEmpty());
    QVERIFY(!imagen->pixmap().isNull());

    // One message for the missing photo, none for the row without a photo path.
    QCOMPARE(
        log.mensajes(), QStringList { "No se pudo cargar la imagen: \":/imagenes/usuario9.jpg\"" });
}

void TestMainWindow::fotoAjustadaALaCaja_data()
{
    QTest::addColumn<QSize>("original");
    QTest::addColumn<QSize>("mostrada");
    // The longer side fills the 250 px box and the other follows in proportion: 500 × 300 is
    // halved to 250 × 150, 300 × 600 becomes 125 × 250, and 100 × 50 grows 2.5 times to 250 × 125.
    QTest::newRow("wide, reduced") << QSize(500, 300) << QSize(250, 150);
    QTest::newRow("tall, reduced") << QSize(300, 600) << QSize(125, 250);
    QTest::newRow("small, enlarged") << QSize(100, 50) << QSize(250, 125);
}

void TestMainWindow::fotoAjustadaALaCaja()
{
    QFETCH(QSize, original);
    QFETCH(QSize, mostrada);
    QImage foto(original, QImage::Format_RGB32);
    foto.fill(Qt::darkCyan);
    const QString rutaFoto = m_dir->filePath("foto.png");
    QVERIFY(foto.save(rutaFoto));

    MainWindow ventana(archivoPerfiles("Ana,Med,21,0,x," + rutaFoto.toUtf8() + "\r\n"));
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    const QPixmap mostrado = etiqueta(ventana, "labelImagen")->pixmap();
    QCOMPARE(mostrado.size(), mostrada);
    // Only the label's pixmap is fitted to the box; the profile keeps the photo at its original
    // size in all three rows.
    QCOMPARE(ventana.listaUsuarios().first().foto().size(), original);
}

void TestMainWindow::redimensionarRellena()
{
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QTest::mouseClick(boton(ventana, "botonDislike"), Qt::LeftButton);
    QTest::mouseClick(boton(ventana, "botonDislike"), Qt::LeftButton);

    QLabel *imagen = etiqueta(ventana, "labelImagen");
    // A pixmap's cache key changes when another one takes its place, so a different key later
    // shows that the photo was set again.
    const qint64 antes = imagen->pixmap().cacheKey();
    // The emptied label works as a marker: its text comes back only if the resize fills the card
    // again.
    etiqueta(ventana, "labelNombre")->clear();
    ventana.resize(640, 820);
    QTRY_COMPARE(etiqueta(ventana, "labelNombre")->text(),
        "Nombre: " + ventana.listaUsuarios().at(2).nombre());
    QCOMPARE(ventana.indiceMostrado(), 2);
    QVERIFY(imagen->pixmap().cacheKey() != antes);
    // The photo was set anew but the box keeps its size, as its minimum and maximum are equal.
    QCOMPARE(imagen->size(), cajaFoto);
    QVERIFY(modales.cajas.isEmpty());
}

// A 4000 × 3000 camera photo is held no larger than the card can use (on an ordinary
// screen its large thumbnail, 256 px, enough for the 250 px box) and shown as the
// full-size photo would be, fitted to the box.
void TestMainWindow::fotoDeCamara()
{
    // Declared before the window, so the thumbnails of this case go to a temporary cache that
    // outlives it.
    CacheTemporal cache;
    QImage foto(4000, 3000, QImage::Format_RGB32);
    foto.fill(Qt::darkCyan);
    const QString rutaFoto = m_dir->filePath("camara.jpg");
    escribirArchivo(rutaFoto, jpeg(foto));

    MainWindow ventana(archivoPerfiles("Ana,Med,21,0,x," + rutaFoto.toUtf8() + "\r\n"));
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    const QSize guardada = ventana.listaUsuarios().first().foto().size();
    QVERIFY2(guardada.width() * guardada.height() <= 500 * 500,
        qPrintable(QStringLiteral("%1x%2").arg(guardada.width()).arg(guardada.height())));
    // Scaled into 256 × 256 with its proportions kept, 4000 × 3000 gives 256 × 192, well under the
    // 250000 pixels allowed above.
    QCOMPARE(guardada, QSize(4000, 3000).scaled(QSize(256, 256), Qt::KeepAspectRatio));
    QCOMPARE(etiqueta(ventana, "labelImagen")->pixmap().size(),
        QSize(4000, 3000).scaled(cajaFoto, Qt::KeepAspectRatio));
}

// The records keep the file's order, each failed photo is told once, the first time it is
// tried (here in row order, as the records are asked for their photos one by one), and a
// photo named twice is decoded once and shared, also when it failed.
void TestMainWindow::fotosQueFallanEnOrden()
{
    QImage foto(40, 30, QImage::Format_RGB32);
    foto.fill(Qt::darkCyan);
    // The paths are kept as UTF-8 bytes because they are joined into the CSV rows as they are.
    const QByteArray buena = m_dir->filePath("buena.jpg").toUtf8();
    escribirArchivo(buena, jpeg(foto));
    const QByteArray texto = m_dir->filePath("texto.jpg").toUtf8();
    // This file exists and can be read but holds no picture, unlike usuario9.jpg and falta.jpg,
    // which cannot be found.
    escribirArchivo(texto, "no soy una foto\n");
    const QString ruta = archivoPerfiles("A,x,1,0,y,:/imagenes/usuario9.jpg\r\n"
                                         "B,x,1,0,y,"
        + buena
        + "\r\n"
          "C,x,1,0,y,"
        + texto
        + "\r\n"
          "D,x,1,0,y,\r\n"
          "E,x,1,0,y,:/imagenes/usuario2.jpg\r\n"
          "F,x,1,0,y,falta.jpg\r\n"
          "G,x,1,0,y,:/imagenes/usuario9.jpg\r\n"
          "H,x,1,0,y,"
        + buena + "\r\n");
    CapturaLog log;
    MainWindow ventana(ruta);

    QStringList nombres, conFoto;
    // Asking each record for its photo is what makes it load, so this loop sets the order of the
    // messages compared below.
    for (const Usuario &usuario : ventana.listaUsuarios()) {
        nombres << usuario.nombre();
        if (!usuario.foto().isNull())
            conFoto << usuario.nombre();
    }
    QCOMPARE(nombres, (QStringList { "A", "B", "C", "D", "E", "F", "G", "H" }));
    QCOMPARE(conFoto, (QStringList { "B", "E", "H" }));
    // The filter leaves out other messages that decoding may log, for instance about the text file
    // named as a JPEG.
    QStringList mensajes = log.mensajes().filter(QStringLiteral("No se pudo cargar la imagen:"));
    // Rows A and G name the same missing photo but bring one message between them, and D, without
    // a path, brings none.
    QCOMPARE(mensajes,
        (QStringList { "No se pudo cargar la imagen: \":/imagenes/usuario9.jpg\"",
            "No se pudo cargar la imagen: \"" + texto + '"',
            "No se pudo cargar la imagen: \"falta.jpg\"" }));
    // Equal cache keys mean that H holds the same pixmap data as B. Decoding the file twice would
    // give two keys.
    QCOMPARE(ventana.listaUsuarios().at(7).foto().cacheKey(),
        ventana.listaUsuarios().at(1).foto().cacheKey());
    QCOMPARE(ventana.listaUsuarios().at(4).foto().size(), QSize(210, 210));
}

void TestMainWindow::pasosRapidosMuestranSuFoto_data()
{
    // D: Dislike, L: Like, w: a moment for the photos on their way, W: until the card's
    // own photo is there.
    QTest::addColumn<QString>("pasos");
    QTest::newRow("one step at a time, each photo awaited") << "DWDWLWDWDWLWDW";
    QTest::newRow("a burst of steps") << "DDDDDDDDDDDDDDDW";
    QTest::newRow("bursts and short pauses") << "DDDwDDwLDDDwDwDDDDDDwW";
    // With 12 profiles, 28 steps are two full rounds and four more, so the last photo awaited is
    // that of profile 4.
    QTest::newRow("twice round the list without waiting") << QString(28, u'D') + u'W';
    QTest::newRow("keys held down, then let go") << "DLDLDLDLDLDLwwDLDLDLW";
}

// Photos come back out of order, some slower than the steps: the card never paints a
// photo but its own profile's, and ends with its own.
void TestMainWindow::pasosRapidosMuestranSuFoto()
{
    QFETCH(QString, pasos);
    CacheTemporal cache;
    const int cuantos = 12;
    QByteArray filas;
    QHash<QString, int> esperas;
    for (int i = 0; i < cuantos; ++i) {
        // Each profile gets a photo of one flat colour, from which perfilDelColor() can tell whose
        // photo is shown.
        QImage foto(60, 40, QImage::Format_RGB32);
        foto.fill(colorDe(i));
        const QString ruta = m_dir->filePath(QStringLiteral("foto%1.png").arg(i));
        QVERIFY(foto.save(ruta));
        // The delays are spread from 0 to 79 ms and do not follow the row order: profile 2 waits
        // 74 ms and profile 3 only 21, so the later photo can be ready first.
        esperas.insert(ruta, (i * 37) % 90);
        // DioLike is 0 in all the rows, so the Likes in the step strings make no matches, and the
        // only boxes come from the end of the list.
        filas += "P" + QByteArray::number(i) + ",x,20,0,y," + QFile::encodeName(ruta) + "\r\n";
    }
    // Replaces the decoder for the whole program with one that sleeps first. The delays are
    // captured by value, so the decoder keeps its own copy whenever and on whatever thread it
    // runs.
    AlmacenFotos::fijarDecodificador([esperas](const QString &ruta, const QSize &limite) {
        QThread::msleep(esperas.value(ruta));
        return cargarFoto(ruta, limite);
    });
    // Takes the slow decoder out again even when a failed check returns early. The guard is
    // declared before the window, so it runs after the window is destroyed.
    const auto restaurar = qScopeGuard([] { AlmacenFotos::fijarDecodificador({}); });

    RespondedorModales modales;
    MainWindow ventana(archivoPerfiles(filas));
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    // Declared after the window, so it is destroyed first and its reference stays valid.
    VigiaFoto vigia(ventana, cuantos);
    QLabel *imagen = etiqueta(ventana, "labelImagen");
    // True only when a photo is there and its colour is that of the profile shown now, not of the
    // one shown when the photo was asked for.
    auto suya = [&] {
        return !imagen->pixmap().isNull()
            && perfilDelColor(imagen->pixmap(), cuantos) == ventana.indiceMostrado();
    };
    for (const QChar paso : pasos) {
        if (paso == u'D' || paso == u'L') {
            QTest::mouseClick(
                boton(ventana, paso == u'D' ? "botonDislike" : "botonLike"), Qt::LeftButton);
        } else if (paso == u'w') {
            QTest::qWait(30);
        } else {
            // Waits for the photo with a time limit, so a photo that never arrives fails the case
            // and does not hang it.
            QTRY_VERIFY(suya());
        }
        // Checked right after each step: the box may still be without a photo, but it must not
        // keep the one of the card before.
        QVERIFY2(imagen->pixmap().isNull() || suya(),
            qPrintable(QStringLiteral("card %1").arg(ventana.indiceMostrado())));
        QVERIFY(imagen->text().isEmpty() || !imagen->pixmap().isNull()
            || imagen->text() == u"No hay imagen disponible");
    }
    // Whatever the steps were, the card must settle on its own photo in the end.
    QTRY_VERIFY(suya());
    // Without this, a run in which no photo was ever painted would pass the next check with an
    // empty list.
    QVERIFY(vigia.pintadas > 0);
    QCOMPARE(vigia.ajenas, QStringList());
}

void TestMainWindow::cacheDeMiniaturas_data()
{
    QTest::addColumn<QString>("cache");
    QTest::newRow("a writable cache") << "writable";
    QTest::newRow("a cache that cannot be written") << "unwritable";
}

// A camera photo's card looks the same on the first start, which writes its thumbnail,
// on the next, which uses it (the photo itself is unreadable by then, its time kept), and
// when the cache cannot be written at all.
void TestMainWindow::cacheDeMiniaturas()
{
    QFETCH(QString, cache);
    CacheTemporal temporal;
    const bool escribible = cache == u"writable";
    // A plain file takes the name of the thumbnail folder, so no folder can be created there.
    // Unlike removed permissions, this stops root as well.
    if (!escribible)
        escribirArchivo(temporal.filePath("thumbnails"), "un archivo, no una carpeta");
    QImage camara(1200, 900, QImage::Format_RGB32);
    for (int y = 0; y < camara.height(); ++y) {
        // The colours change from pixel to pixel, so a shifted, cropped or badly scaled picture
        // differs from the right one. A flat colour would hide that.
        for (int x = 0; x < camara.width(); ++x)
            camara.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    }
    const QString rutaFoto = m_dir->filePath("camara.jpg");
    escribirArchivo(rutaFoto, jpeg(camara));
    const QString perfiles = archivoPerfiles("Ana,Med,21,0,x," + rutaFoto.toUtf8() + "\r\n");

    // Each call builds and destroys a window of its own, which stands for one start of the
    // program, and returns what the card showed. On failure it gives a null image, because QVERIFY
    // returns without a value and cannot be used in this lambda.
    auto tarjeta = [&] {
        MainWindow ventana(perfiles);
        ventana.show();
        if (!QTest::qWaitForWindowExposed(&ventana))
            return QImage();
        return etiqueta(ventana, "labelImagen")->pixmap().toImage();
    };
    const QImage primera = tarjeta();
    QVERIFY(!primera.isNull());
    QCOMPARE(primera.size(), QSize(1200, 900).scaled(cajaFoto, Qt::KeepAspectRatio));
    // As the card showed it before the cache: decoded within the bound, then fitted.
    const QImage antes = QPixmap::fromImage(decodificarFoto(rutaFoto, QSize(500, 500)))
                             .scaled(cajaFoto, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             .toImage();
    // The comparison allows for rounding because the two pictures may have been reduced through
    // different sizes before being fitted to the box.
    QVERIFY(casiIguales(primera, antes));

    const QString miniatura
        = temporal.miniaturas() + u'/' + nombreMiniatura(describirArchivoFoto(rutaFoto)->uri);
    if (!escribible) {
        // Without a usable cache the second start must still show exactly the same picture, and
        // the file in the folder's place must stay a file.
        QCOMPARE(tarjeta(), primera);
        QVERIFY(QFileInfo(temporal.filePath("thumbnails")).isFile());
        return;
    }
    // The thumbnail may be written after the card is already shown, so its file is waited for. The
    // photo must not be overwritten before it exists.
    QTRY_VERIFY(QFileInfo::exists(miniatura));
    // The time is read before the photo is overwritten, since writing changes it.
    const QDateTime hora = QFileInfo(rutaFoto).lastModified();
    // From here on the photo cannot be decoded, so a picture on the next card can only come from
    // the thumbnail.
    escribirArchivo(rutaFoto, "ya no es una foto");
    {
        // The inner block closes the file before the next window looks at it. The time is set
        // last, with no write after it that would change it again.
        QFile archivo(rutaFoto);
        QVERIFY(archivo.open(QIODevice::ReadWrite));
        QVERIFY(archivo.setFileTime(hora, QFileDevice::FileModificationTime));
    }
    CapturaLog log;
    QCOMPARE(tarjeta(), primera);
    // The log must have no failed load either: the second start did not try to decode the ruined
    // photo, or did so without reporting it.
    QCOMPARE(log.mensajes().filter(QStringLiteral("No se pudo cargar")), QStringList());
}

#ifdef Q_OS_WIN
// Under Wine this program, its cases all passed, hangs about one run in two while Wine
// unloads libstdc++ at exit, with the photo pools' threads already ended by Windows' own
// shutdown: the result is told and the process ends without that unloading.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // QTEST_MAIN sets this too. It fixes the size of point-based fonts at 96 dpi, so the layout
    // does not depend on the screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMainWindow prueba;
    // The macro brings its own semicolon, so none follows it here.
    QTEST_SET_MAIN_SOURCE_PATH
    const int resultado = QTest::qExec(&prueba, argc, argv);
    // _Exit() does not promise to flush the standard streams, so the test results are written out
    // first or could be lost.
    std::fflush(nullptr);
    // Passes the result of qExec() on as the exit code, so failed cases still show. No static
    // destructors or atexit handlers run, nor those of the local objects above.
    std::_Exit(resultado);
}
#else
// On other platforms the usual main runs the tests and leaves by the normal way out, destructors
// included.
QTEST_MAIN(TestMainWindow)
#endif
#include "tst_mainwindow.moc"
