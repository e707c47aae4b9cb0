// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window looks like and offers around the card: menus, the keys of the
// menus, the boxes' buttons in Spanish, the disabled look, its width, names for screen
// readers.
#include "archivodecisiones.h"
#include "chatwindow.h"
#include "etiquetarecortada.h"
#include "fotos.h"
#include "idioma.h"
#include "mainwindow.h"

#include "apoyo.h"

#include <QAccessible>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {
// Ends in a newline so that rows can be appended straight after it; with no rows added it makes a
// file that has a header and no profiles.
const QByteArray cabecera = cabeceraPerfiles + "\n";

// Asks for the text the way a screen reader would, through the accessibility interface, so a test
// sees the result of whatever supplies it and not a property set on the widget. Qt owns the
// interface, so it is not deleted here. An object without one gives a readable placeholder, which
// shows up in a failed comparison where a null pointer would crash.
QString nombreAccesible(QObject *objeto, QAccessible::Text cual = QAccessible::Name)
{
    QAccessibleInterface *interfaz = QAccessible::queryAccessibleInterface(objeto);
    return interfaz ? interfaz->text(cual) : QStringLiteral("(no interface)");
}

// Calls `alVer` for every event of type `tipo` that `objeto` receives.
class FiltroDeEventos : public QObject
{
public:
    // The filter starts to work on construction. The callback usually captures locals by
    // reference, so those must be declared before the filter and outlive it.
    FiltroDeEventos(QObject *objeto, QEvent::Type tipo, std::function<void()> alVer)
        : tipo(tipo)
        , alVer(std::move(alVer))
    {
        // QObject's destructor takes the filter off again, so a filter declared after its window
        // can go out of scope first without further steps.
        objeto->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        // Runs before the object handles the event itself: the callback learns that the event
        // arrived, not what came of it.
        if (evento->type() == tipo)
            alVer();
        // False lets the event go on to the object. With true a Close event would be swallowed
        // here and the window would stay open.
        return false;
    }

private:
    QEvent::Type tipo;
    std::function<void()> alVer;
};

}

// Qt Test runs each private slot as a test and takes its rows from the slot with the same name
// plus `_data`, one run per row. The tests declare a RespondedorModales before they build a
// MainWindow, so that it is in place for boxes opened as early as the constructor and is still
// there when the window is destroyed. What the boxes said, and where they were, is read from it
// afterwards.
class TestApariencia : public PruebaAislada
{
    Q_OBJECT

private slots:

    void menus_data();
    void menus();
    void salirCierraLaVentana_data();
    void salirCierraLaVentana();
    void atajosYAcercaDe_data();
    void atajosYAcercaDe();
    void botonesEnCastellano_data();
    void botonesEnCastellano();
    void desactivadosSeVenDesactivados();
    void tamanoTrasUnCiclo_data();
    void tamanoTrasUnCiclo();
    void cabeEnPantallasPequenas();
    void palabrasLargasRecortadas_data();
    void palabrasLargasRecortadas();
    void fotoCentrada_data();
    void fotoCentrada();
    void errorCentradoEnLaPantalla();
    void avisoDelArranqueSobreLaVentana();
    void nombresAccesiblesDeLaFoto_data();
    void nombresAccesiblesDeLaFoto();
    void nombresAccesiblesDeListaYChat();

private:
    QString archivoPerfiles(const QByteArray &filas);
};

// Writes the header and the given rows, and returns the path to hand to MainWindow. The name is
// fixed, so a second call in the same test aims at the same file.
QString TestApariencia::archivoPerfiles(const QByteArray &filas)
{
    const QString ruta = m_dir->filePath("usuarios.csv");
    escribirArchivo(ruta, cabecera + filas);
    return ruta;
}

// `acciones` and `atajos` run in parallel, one entry per action in menu order. A separator takes
// an empty entry in both, and an action without keys an empty one in `atajos`, so the lists must
// keep the same length.
void TestApariencia::menus_data()
{
    QTest::addColumn<QByteArray>("menu");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QStringList>("acciones"); // "" for a separator
    QTest::addColumn<QStringList>("atajos");

    QTest::newRow("Archivo") << QByteArray("menuArchivo") << "&Archivo"
                             << QStringList { "A&brir perfiles…", "&Usar los perfiles de ejemplo",
                                    "", "&Olvidar mis decisiones…", "", "&Salir" }
                             << QStringList { "Ctrl+O", "", "", "", "", "Ctrl+Q" };
    QTest::newRow("Editar") << QByteArray("menuEditar") << "&Editar" << QStringList { "&Deshacer" }
                            << QStringList { "Ctrl+Z" };
    QTest::newRow("Ayuda") << QByteArray("menuAyuda") << "A&yuda"
                           << QStringList { "&Atajos de teclado", "A&cerca de Kerimba" }
                           << QStringList { "", "" };
}

void TestApariencia::menus()
{
    QFETCH(QByteArray, menu);
    QFETCH(QString, titulo);
    QFETCH(QStringList, acciones);
    QFETCH(QStringList, atajos);
    // The key names the menu shows, in the translation the program runs with.
    QVERIFY2(instalarTraduccionDeQt(*qApp), "Qt's Spanish translation (qt6-translations-l10n)");

    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    QMenu *elegido = hijo<QMenu>(ventana, menu.constData());
    QVERIFY(elegido);
    QCOMPARE(elegido->title(), titulo);
    QStringList textos, teclas;
    // Goes through separators too, whose text is put down as empty, so the comparison also fixes
    // where they stand and in which order the actions come.
    for (QAction *una : elegido->actions()) {
        textos << (una->isSeparator() ? QString() : una->text());
        // NativeText gives the key names as shown to the user, which pass through the translation
        // installed above; PortableText would give the untranslated ones.
        teclas << una->shortcut().toString(QKeySequence::NativeText);
    }
    QCOMPARE(textos, acciones);
    QCOMPARE(teclas, atajos);
    // A fourth menu would have no row in the table and pass unnoticed, so the number is checked as
    // well.
    QCOMPARE(ventana.menuBar()->actions().size(), 3);
}

void TestApariencia::salirCierraLaVentana_data()
{
    QTest::addColumn<bool>("conTeclas");
    QTest::newRow("Ctrl+Q") << true;
    QTest::newRow("Archivo, Salir") << false;
}

void TestApariencia::salirCierraLaVentana()
{
    QFETCH(bool, conTeclas);
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    // The window must be active: a shortcut with window scope is not matched in an inactive
    // window, and Ctrl+Q would do nothing.
    QVERIFY(mostrarActiva(ventana));
    // What closing the window sends: the program ends when its last window closes.
    bool cerrada = false;
    // Merely hiding the window would also make isVisible() false; the Close event tells a real
    // close from that.
    FiltroDeEventos filtro(&ventana, QEvent::Close, [&] { cerrada = true; });
    if (conTeclas)
        QTest::keyClick(&ventana, Qt::Key_Q, Qt::ControlModifier);
    else
        accion(ventana, "accionSalir")->trigger();
    QVERIFY(cerrada);
    // The event alone is not enough either: a window can refuse it and stay in view.
    QVERIFY(!ventana.isVisible());
    // Leaving asks nothing: no box may have come up on the way out.
    QVERIFY(modales.cajas.isEmpty());
}

// `contiene` holds pieces of the box's text, not the whole of it. The words between @ signs stand
// for paths that depend on where the test runs, and are filled in by the test.
void TestApariencia::atajosYAcercaDe_data()
{
    QTest::addColumn<QByteArray>("accion");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QStringList>("contiene");

    QTest::newRow("keys") << QByteArray("accionAtajos") << "Atajos de teclado"
                          << QStringList { "←", "→", "Ctrl+Z", "Ctrl+Q", "Intro, Espacio",
                                 "Ctrl+Intro", "<td>Intro</td>", "Tab, Mayús+Tab", "Esc" };
    QTest::newRow("about") << QByteArray("accionAcercaDe") << "Acerca de Kerimba"
                           << QStringList { "Kerimba 1.0.0", "estudiantes", "conversaciones",
                                  "chat_…_….txt", "@DECISIONES@", "@TRABAJO@", "dominio público",
                                  "CC BY-SA 4.0", "MIT", "Tcl/Tk", "CREDITOS.md" };
}

void TestApariencia::atajosYAcercaDe()
{
    // This variable hides the helper function of the same name, which is why the call below is
    // written `::accion`.
    QFETCH(QByteArray, accion);
    QFETCH(QString, titulo);
    QFETCH(QStringList, contiene);

    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    QVERIFY(mostrarActiva(ventana));
    ::accion(ventana, accion.constData())->trigger();
    // The list must match exactly, so a second box would fail as well as a wrong title.
    QCOMPARE(modales.titulos(), QStringList { titulo });
    const CajaVista caja = modales.cajas.first();
    QCOMPARE(caja.padre, QStringLiteral("MainWindow"));
    // Taken by value because replace() changes the string in place.
    for (QString texto : contiene) {
        // The box's text is HTML, as the `<td>` in the table shows, so a path has to be escaped
        // before it is looked for: a folder called `a&b` appears there as `a&amp;b`.
        texto.replace(QStringLiteral("@DECISIONES@"),
            QDir::toNativeSeparators(rutaArchivoDecisiones()).toHtmlEscaped());
        texto.replace(QStringLiteral("@TRABAJO@"),
            QDir::toNativeSeparators(QDir::currentPath()).toHtmlEscaped());
        QVERIFY2(caja.texto.contains(texto), qPrintable(texto + u'\n' + caja.texto));
    }
}

// One row for a box that just informs and one for a question, since their standard buttons get
// their texts from Qt's translation and not from the program.
void TestApariencia::botonesEnCastellano_data()
{
    QTest::addColumn<QByteArray>("accion");
    QTest::addColumn<QStringList>("botones");
    QTest::newRow("a box with Ok") << QByteArray("accionAtajos") << QStringList { "Aceptar" };
    QTest::newRow("a question") << QByteArray("accionOlvidar") << QStringList { "&Sí", "&No" };
}

void TestApariencia::botonesEnCastellano()
{
    QFETCH(QByteArray, accion);
    QFETCH(QStringList, botones);
    QVERIFY2(instalarTraduccionDeQt(*qApp), "Qt's Spanish translation (qt6-translations-l10n)");

    RespondedorModales modales;
    // The answer given to the question in the second row: No, so the test does not agree to
    // forgetting anything.
    modales.respuesta = QMessageBox::No;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    QVERIFY(mostrarActiva(ventana));
    ::accion(ventana, accion.constData())->trigger();
    QCOMPARE(modales.cajas.size(), 1);
    QStringList sinAtajo = modales.cajas.first().botones;
    // Compared with the `&` included, so the letter that works with Alt is checked too.
    QCOMPARE(sinAtajo, botones);
    // Our own texts are not Qt's: they stay as they are.
    QCOMPARE(boton(ventana, "btnVerMatches")->text(), QStringLiteral("Ver Matches (0)"));
    QCOMPARE(modales.cajas.first().titulo,
        accion == "accionAtajos" ? QStringLiteral("Atajos de teclado")
                                 : QStringLiteral("Olvidar mis decisiones"));
}

// Painted greyed, not in the colours of an enabled button, and saying why.
void TestApariencia::desactivadosSeVenDesactivados()
{
    RespondedorModales modales;
    MainWindow conPerfiles(QStringLiteral(KERIMBA_MUESTRA));
    // A header without rows: the window has no profile to show, which is what disables its two
    // buttons.
    MainWindow vacia(archivoPerfiles(""));
    QVERIFY(mostrarActiva(conPerfiles));
    QVERIFY(mostrarActiva(vacia));
    for (const char *nombre : { "botonLike", "botonDislike" }) {
        QPushButton *activo = boton(conPerfiles, nombre);
        QPushButton *inactivo = boton(vacia, nombre);
        QVERIFY(activo->isEnabled());
        QVERIFY(!inactivo->isEnabled());
        // grab() paints the widget into an image, so neither another window on top nor the
        // position on the screen affects the pixels read.
        const QImage imagenActivo = activo->grab().toImage();
        const QImage imagenInactivo = inactivo->grab().toImage();
        // The fill, away from the text in the middle.
        const QColor fondoActivo = imagenActivo.pixelColor(6, imagenActivo.height() / 2);
        const QColor fondoInactivo = imagenInactivo.pixelColor(6, imagenInactivo.height() / 2);
        QVERIFY2(fondoActivo != fondoInactivo, nombre);
        // Saturation goes from 0, a pure grey, to 255, a pure colour. Above 100 is clearly
        // coloured and below 20 practically grey; the gap between the limits leaves room for other
        // shades without fixing exact colours.
        QVERIFY2(fondoActivo.saturation() > 100, qPrintable(fondoActivo.name()));
        QVERIFY2(fondoInactivo.saturation() < 20, qPrintable(fondoInactivo.name()));
        QCOMPARE(inactivo->toolTip(), QStringLiteral("No hay perfiles disponibles"));
        // The tooltip is there to explain why the button is off, so an enabled button must have
        // none.
        QVERIFY(activo->toolTip().isEmpty());
    }
    QVERIFY(modales.cajas.isEmpty());
}

void TestApariencia::tamanoTrasUnCiclo_data()
{
    QTest::addColumn<QSize>("tamano"); // given by the user; empty leaves the form's

    // A default QSize is -1 × -1, so isValid() is false and the test skips the resize.
    QTest::newRow("the form's size") << QSize();
    QTest::newRow("made wider") << QSize(760, 650);
    QTest::newRow("made narrower") << QSize(380, 650);
    QTest::newRow("made shorter") << QSize(500, 420);
}

// The window keeps the size the form or the user gave it, whatever the profile: a long one
// scrolls in the card's area, wrapped, whole.
void TestApariencia::tamanoTrasUnCiclo()
{
    QFETCH(QSize, tamano);
    QByteArray intereses;
    // Joins ten interests with semicolons and none before the first: "Interés número 1 con un
    // nombre largo;Interés número 2 con…".
    for (int i = 1; i <= 10; ++i)
        intereses += (i > 1 ? ";" : "") + QByteArray("Interés número ") + QByteArray::number(i)
            + " con un nombre largo";
    // Four rows that strain the layout in different ways: a short one, one with many words that
    // has to wrap, one whose name is a single word with no place to break, and a short one again
    // to see that nothing stays stretched.
    const QString ruta = archivoPerfiles("Yo,A,20,0,Cine,\n"
                                         "Bartolomé de las Casas Fernández de Córdoba y Montenegro "
                                         "del Valle,"
                                         "Ingeniería en Tecnologías Industriales y Administración "
                                         "y Dirección de Empresas,21,0,\""
        + intereses
        + "\",\n"
          "Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa,B,"
          "22,0,x,\n"
          "Eva,C,23,0,y,\n");
    RespondedorModales modales;
    MainWindow ventana(ruta);
    QVERIFY(mostrarActiva(ventana));
    // Raised to the minimum hint in each direction, so a row that asks for less than the window
    // can take still gives a size it can hold.
    if (tamano.isValid())
        ventana.resize(tamano.expandedTo(ventana.minimumSizeHint()));
    QTest::qWait(20);
    // Taken after the pause, once the window has settled; these two values are the reference for
    // all the steps below.
    const QSize dado = ventana.size();
    const QSize minimo = ventana.minimumSizeHint();
    const char *const lineas[] = { "labelNombre", "labelCarrera", "labelIntereses" };
    // Wrapped, the whole text shows: each label as high as its lines, under the photo.
    const auto entera = [&] {
        // heightForWidth() says how high the wrapped text needs to be at the label's present
        // width. A label lower than that would cut lines off; one pixel is allowed for rounding.
        for (const char *nombre : lineas) {
            QLabel *linea = etiqueta(ventana, nombre);
            if (linea->height() < linea->heightForWidth(linea->width()) - 1)
                return false;
        }
        return etiqueta(ventana, "labelNombre")->geometry().top()
            > etiqueta(ventana, "labelImagen")->geometry().bottom();
    };
    // Nine clicks over four profiles go round the list twice and begin a third round, so the end
    // is passed at the fourth and eighth clicks: hence the two "Fin" boxes expected after the
    // loop. The later rounds catch sizes that grow a little with every card.
    for (int paso = 0; paso < 9; ++paso) {
        clic(ventana, "botonDislike");
        // The card is laid out anew through posted layout requests, as many rounds of
        // events as it takes: checked once they are through, not after a fixed pause.
        QTRY_VERIFY2(entera(), qPrintable(QStringLiteral("step %1").arg(paso)));
        QCOMPARE(ventana.size(), dado);
        QCOMPARE(ventana.minimumSizeHint(), minimo);
        for (const char *nombre : lineas)
            QVERIFY2(etiqueta(ventana, nombre)->width() <= ventana.width(), nombre);
    }
    QCOMPARE(modales.titulos(), QStringList(2, QStringLiteral("Fin")));
}

// The smallest window fits a 1600 × 1000 screen at a scale factor of 2 (800 × 500 in the
// window's pixels, a title bar included, and so a 1024 × 600 one too), with its three
// buttons in it and the card scrolled to reach its last line. At the form's size the card
// shows whole, the photo box at its size.
void TestApariencia::cabeEnPantallasPequenas()
{
    // Enough text to make the second card higher than the smallest window, so the scroll bar has a
    // reason to appear.
    const QString intereses = QStringLiteral("Interés con un nombre bastante largo;").repeated(12);
    RespondedorModales modales;
    MainWindow ventana(
        archivoPerfiles("Yo,A,20,0,Cine,\nAna,B,21,0,\"" + intereses.toUtf8() + "\",\n"));
    QVERIFY(mostrarActiva(ventana));
    auto *zona = hijo<QScrollArea>(ventana, "scrollTarjeta");
    QVERIFY(zona);
    QCOMPARE(etiqueta(ventana, "labelImagen")->size(), cajaFoto);
    // The first card is short and must fit at the form's size. Retried, because the bar's
    // visibility is settled by the layout.
    QTRY_VERIFY(!zona->verticalScrollBar()->isVisible());

    clic(ventana, "botonDislike");
    // Both limits count: a minimum set on the window and the one its layout asks for. The larger
    // of the two in each direction is the size the window can really be brought down to.
    const QSize minimo = ventana.minimumSize().expandedTo(ventana.minimumSizeHint());
    // The 30 pixels are set aside for the title bar, which is not part of the window's own size:
    // 500 - 30 leaves a height of 470.
    QVERIFY2(minimo.width() <= 800 && minimo.height() <= 500 - 30,
        qPrintable(QStringLiteral("%1 × %2").arg(minimo.width()).arg(minimo.height())));
    ventana.resize(minimo);
    // The window system may apply a new size later than the call, so the test waits for it before
    // measuring anything.
    QTRY_COMPARE(ventana.size(), minimo);
    // Each button's corner is translated to the window's coordinates, and its whole rectangle must
    // lie inside the window, not just part of it.
    for (const char *nombre : { "botonDislike", "botonLike", "btnVerMatches" }) {
        QPushButton *uno = boton(ventana, nombre);
        QVERIFY2(
            ventana.rect().contains(QRect(uno->mapTo(&ventana, QPoint()), uno->size())), nombre);
    }
    // At the smallest size it is the scrolling that makes room; the photo must not be squeezed for
    // it.
    QCOMPARE(etiqueta(ventana, "labelImagen")->size(), cajaFoto);
    QTRY_VERIFY(zona->verticalScrollBar()->isVisible());
    zona->verticalScrollBar()->setValue(zona->verticalScrollBar()->maximum());
    QLabel *ultima = etiqueta(ventana, "labelIntereses");
    // Worked out after scrolling to the end, because the label's position relative to the viewport
    // changes with the bar. The label may be higher than the viewport, so its top is not checked,
    // just its lower edge.
    const QRect visible(ultima->mapTo(zona->viewport(), QPoint()), ultima->size());
    // Its last line is in view.
    QVERIFY(visible.bottom() >= 0 && visible.bottom() < zona->viewport()->height());

    // The next card starts at its photo.
    clic(ventana, "botonDislike");
    QCOMPARE(zona->verticalScrollBar()->value(), 0);
}

void TestApariencia::palabrasLargasRecortadas_data()
{
    QTest::addColumn<QByteArray>("etiqueta");
    QTest::addColumn<QString>("texto");

    // 120 letters without a space: wrapping has nowhere to break it. The row of short words below
    // is longer in total, 40 times "Ana " or 159 characters once trimmed, yet must not be cut,
    // which shows that the width of a word decides and not the length of the text.
    const QString largo = QStringLiteral("Aaaaaaaaaa").repeated(12);
    QTest::newRow("a long name") << QByteArray("labelNombre") << QStringLiteral("Nombre: ") + largo;
    QTest::newRow("a long interest")
        << QByteArray("labelIntereses") << QStringLiteral("Intereses: Cine, ") + largo;
    QTest::newRow("short words") << QByteArray("labelNombre")
                                 << QStringLiteral("Nombre: ")
            + QStringLiteral("Ana ").repeated(40).trimmed();
}

// A word wider than the card ends in "…", and the whole text is the tooltip and the
// accessible description; words that fit are neither cut nor described twice.
void TestApariencia::palabrasLargasRecortadas()
{
    QFETCH(QByteArray, etiqueta);
    QFETCH(QString, texto);
    // Works back from the text on the label to the value in the file: "Intereses: Cine, Aaaa…"
    // loses its heading and becomes "Cine;Aaaa…", as interests are separated by semicolons in the
    // file and by commas on the card.
    const QString valor = texto.section(QStringLiteral(": "), 1).replace(QStringLiteral(", "), ";");
    const QByteArray fila = etiqueta == "labelNombre" ? valor.toUtf8() + ",B,21,0,x,\n"
                                                      : "Ana,B,21,0,\"" + valor.toUtf8() + "\",\n";
    RespondedorModales modales;
    MainWindow ventana(archivoPerfiles(fila));
    QVERIFY(mostrarActiva(ventana));
    auto *linea = hijo<EtiquetaRecortada>(ventana, etiqueta.constData());
    QVERIFY(linea);
    // The label goes on reporting the whole text; just what it paints, read through
    // textoMostrado(), is shortened.
    QCOMPARE(linea->text(), texto);
    // The expectation comes from the text itself: "Aaaa" occurs in the rows with the long word and
    // not in "Ana".
    const bool recorta = texto.contains(QStringLiteral("Aaaa"));
    QTRY_COMPARE(linea->textoMostrado().contains(u'…'), recorta);
    const QFontMetrics metricas = linea->fontMetrics();
    // Measured word by word in the label's own font, because lines break at spaces: if each word
    // fits the width, none runs over the edge.
    for (const QString &palabra : linea->textoMostrado().split(u' '))
        QVERIFY(metricas.horizontalAdvance(palabra) <= linea->contentsRect().width());
    QCOMPARE(linea->toolTip(), recorta ? texto : QString());
    // The accessible name already holds the whole text, so a description that repeated it without
    // need would have it read out twice.
    QCOMPARE(nombreAccesible(linea, QAccessible::Description), recorta ? texto : QString());
    QCOMPARE(nombreAccesible(linea), texto);
}

void TestApariencia::fotoCentrada_data()
{
    QTest::addColumn<int>("ancho");
    QTest::newRow("the form's width") << 500;
    QTest::newRow("wider") << 900;
}

// The second width is well beyond the form's, where a photo stuck to one side would be far from
// the middle.
void TestApariencia::fotoCentrada()
{
    QFETCH(int, ancho);
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    QVERIFY(mostrarActiva(ventana));
    ventana.resize(ancho, ventana.height());
    QTest::qWait(20);
    QLabel *foto = etiqueta(ventana, "labelImagen");
    QWidget *tarjeta = hijo<QWidget>(ventana, "groupBoxPerfil");
    // The photo's centre is in its parent's coordinates and the card's in its own. The two can be
    // compared as long as that parent starts at the card's left edge; a margin or container added
    // between them would shift the result.
    const int centroFoto = foto->geometry().center().x();
    const int centroTarjeta = tarjeta->contentsRect().center().x();
    // One pixel of slack, since centres are whole numbers: a box of even width cannot sit exactly
    // in the middle of an odd one.
    QVERIFY2(qAbs(centroFoto - centroTarjeta) <= 1,
        qPrintable(QStringLiteral("%1 against %2").arg(centroFoto).arg(centroTarjeta)));
}

// Shown before the main window is, the box is centred on the screen, not on the corner
// where the hidden window would be.
void TestApariencia::errorCentradoEnLaPantalla()
{
    RespondedorModales modales;
    // The box opens while the constructor is still running, so its title can be checked straight
    // away without showing the window.
    MainWindow ventana(m_dir->filePath("no-existe.csv"));
    QCOMPARE(modales.titulos(), QStringList { "Error" });
    const QRect caja = modales.cajas.first().geometria;
    const QPoint centro = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The distance is the horizontal and vertical offsets added up: 5 and 3 pixels pass, 5 and 4
    // do not.
    QVERIFY2((caja.center() - centro).manhattanLength() <= 8,
        qPrintable(QStringLiteral("box at %1,%2 %3x%4")
                       .arg(caja.x())
                       .arg(caja.y())
                       .arg(caja.width())
                       .arg(caja.height())));
}

// A box of the start (here: the decisions file cannot be read) comes over the window,
// wherever the window is, even when the window moves while the box is open.
void TestApariencia::avisoDelArranqueSobreLaVentana()
{
    const QString decisiones = rutaArchivoDecisiones();
    // The folder may not exist yet, and the broken file has to be in place before the window is
    // built.
    QVERIFY(QDir().mkpath(QFileInfo(decisiones).absolutePath()));
    escribirArchivo(decisiones, "no es JSON");
    RespondedorModales modales;
    MainWindow ventana(QStringLiteral(KERIMBA_MUESTRA));
    // Unlike the missing profiles file, this problem is not announced by the constructor: the box
    // waits until the window is shown.
    QVERIFY(modales.cajas.isEmpty());
    ventana.move(QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(200, 0));
    // As a window manager does, the window moves once the box is open: the box's turn
    // comes with the first round of events after the show, this one with the second.
    QTimer::singleShot(0, &ventana, [&] {
        QTimer::singleShot(0, &ventana, [&] {
            // A failed QVERIFY in here leaves just the lambda. The failure is recorded, the move
            // is skipped, and the test itself goes on to the checks below.
            QVERIFY(QApplication::activeModalWidget());
            ventana.move(ventana.pos() + QPoint(-150, 10));
        });
    });
    ventana.show();
    QTRY_COMPARE(modales.titulos(), QStringList { "Decisiones" });
    // The frame is included, so the centre is that of the window as seen on the screen, title bar
    // and all.
    const QPoint centro = ventana.frameGeometry().center();
    const QPoint caja = modales.cajas.first().geometria.center();
    QVERIFY2((caja - centro).manhattanLength() <= 8,
        qPrintable(QStringLiteral("box at %1,%2, window at %3,%4")
                       .arg(caja.x())
                       .arg(caja.y())
                       .arg(centro.x())
                       .arg(centro.y())));
    // Shows that the move really took place: 200 pixels from the left of the screen less 150
    // leaves 50. Without it, a box centred on an unmoved window would pass as well.
    QCOMPARE(ventana.pos().x(), QGuiApplication::primaryScreen()->availableGeometry().left() + 50);
}

// `pasos` is the number of dislikes given before the name is read, so rows with 1 look at the
// second profile.
void TestApariencia::nombresAccesiblesDeLaFoto_data()
{
    QTest::addColumn<QByteArray>("filas");
    QTest::addColumn<int>("pasos");
    QTest::addColumn<QString>("nombre");

    QTest::newRow("a profile with a photo")
        << QByteArray("Lucía Fernández,A,20,0,x,:/imagenes/usuario1.jpg\n") << 0
        << "Foto de Lucía Fernández";
    QTest::newRow("the next profile, with a photo") << QByteArray(
        "Yo,A,20,0,x,:/imagenes/usuario1.jpg\nMateo Rojas,B,21,0,y,"
        ":/imagenes/usuario2.jpg\n") << 1 << "Foto de Mateo Rojas";
    // The profile before it does have a photo, so this row would catch a name left over from the
    // previous card.
    QTest::newRow("a profile without a photo")
        << QByteArray("Yo,A,20,0,x,:/imagenes/usuario1.jpg\nAna,B,21,0,y,\n") << 1 << "Sin foto";
    // A path that leads nowhere counts as no photo: the name must describe what is shown, not what
    // the file promises.
    QTest::newRow("a photo that does not load")
        << QByteArray("Ana,B,21,0,y,no-existe.jpg\n") << 0 << "Sin foto";
    QTest::newRow("no profiles") << QByteArray() << 0 << "Sin foto";
}

void TestApariencia::nombresAccesiblesDeLaFoto()
{
    QFETCH(QByteArray, filas);
    QFETCH(int, pasos);
    QFETCH(QString, nombre);
    RespondedorModales modales;
    MainWindow ventana(archivoPerfiles(filas));
    QVERIFY(mostrarActiva(ventana));
    for (int i = 0; i < pasos; ++i)
        clic(ventana, "botonDislike");
    QLabel *foto = etiqueta(ventana, "labelImagen");
    QCOMPARE(nombreAccesible(foto), nombre);
    // Checked for every row, so the picture needs a description even when there is no photo or no
    // profile.
    QVERIFY(!nombreAccesible(foto, QAccessible::Description).isEmpty());
}

void TestApariencia::nombresAccesiblesDeListaYChat()
{
    RespondedorModales modales;
    // Ana's row has 1 in the fourth column, where the other tests' rows have 0. The like below has
    // to produce a match with her, because the list and the chat at index 0 depend on it.
    MainWindow ventana(archivoPerfiles("Yo,A,20,0,x,\nAna Ruiz,B,21,1,y,\n"));
    QVERIFY(mostrarActiva(ventana));
    clic(ventana, "botonDislike");
    clic(ventana, "botonLike");

    QString nombreLista, descripcionLista;
    // Set before the click that opens the list, since the names have to be read while the dialog
    // is open. They are copied into the captured strings, and reject() then closes the dialog so
    // that the test can continue.
    modales.alAbrirDialogo = [&](QWidget *dialogo) {
        auto *lista = dialogo->findChild<QListWidget *>();
        nombreLista = nombreAccesible(lista);
        descripcionLista = nombreAccesible(lista, QAccessible::Description);
        static_cast<QDialog *>(dialogo)->reject();
    };
    clic(ventana, "btnVerMatches");
    QCOMPARE(nombreLista, QStringLiteral("Tus matches"));
    QVERIFY(descripcionLista.contains(QStringLiteral("Intro")));

    // Called by name through the meta-object, so the method need not be public. A changed name or
    // parameter compiles all the same and shows up here as false. The call is direct within the
    // same thread, so the chat can be looked up on the next line.
    QVERIFY(QMetaObject::invokeMethod(&ventana, "abrirChatConUsuario", Q_ARG(int, 0)));
    ChatWindow *chat = ventana.findChild<ChatWindow *>();
    QVERIFY(chat);
    QTextEdit *conversacion = transcripcion(*chat);
    QTextEdit *mensaje = texto(*chat, "txtMensaje");
    QCOMPARE(nombreAccesible(conversacion), QStringLiteral("Conversación con Ana Ruiz"));
    QCOMPARE(nombreAccesible(mensaje), QStringLiteral("Mensaje para Ana Ruiz"));
    QVERIFY(!nombreAccesible(conversacion, QAccessible::Description).isEmpty());
    QVERIFY(nombreAccesible(mensaje, QAccessible::Description).contains(QStringLiteral("Ctrl")));
    chat->close();
}

// Supplies main() with a QApplication, which widgets need. The include that follows brings in the
// moc output, required because the class with Q_OBJECT is declared in this .cpp and not in a
// header.
QTEST_MAIN(TestApariencia)
#include "tst_apariencia.moc"
