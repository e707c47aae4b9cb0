// SPDX-License-Identifier: GPL-3.0-or-later
// The chat window: the transcript drawn from the rows its pages give, the message field, sending.
#include "chatwindow.h"
#include "ui_chatwindow.h"

#include "anunciador.h"
#include "archivochat.h"
#include "carpetascompartidas.h"
#include "conversacion.h"
#include "reloj.h"
#include "seguidordearchivo.h"
#include "transcripcion.h"
#include "usuario.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFuture>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPromise>
#include <QPushButton>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>

namespace {
const QString familiaEmoji = QStringLiteral("Noto Color Emoji");
// Longer than any word: a run without a space this long is a link or a paste.
constexpr qsizetype palabraSinCortes = 128;
}

// Emoji typed in the message field are drawn with the colour emoji font; the text the
// field holds does not change.
class ResaltadorDeEmoji : public QSyntaxHighlighter
{
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString &texto) override
    {
        QTextCharFormat formato;
        formato.setFontFamilies(QStringList { familiaEmoji });
        for (const auto &[inicio, largo] : tramosDeEmoji(texto))
            setFormat(int(inicio), int(largo), formato);
    }
};

namespace {

void nombrarParaLectoresDePantalla(Ui::ChatWindow *ui, const QString &nombre)
{
    ui->txtChat->setAccessibleName(QStringLiteral("Conversación con ") + nombre);
    ui->txtChat->setAccessibleDescription(
        QStringLiteral("Los mensajes de la conversación, del más antiguo al más reciente"));
    ui->txtMensaje->setAccessibleName(QStringLiteral("Mensaje para ") + nombre);
    ui->txtMensaje->setAccessibleDescription(QStringLiteral("Ctrl+Intro envía el mensaje"));
}

// Colour emoji wherever the text's own font has none; the transcript keeps the paragraph
// and character format its form gives it. Nothing in it is ever undone, so no undo history
// is kept for it.
EstiloDeTranscripcion prepararTranscripcion(Ui::ChatWindow *ui, QObject *contexto)
{
    new ResaltadorDeEmoji(ui->txtMensaje->document());

    ui->txtChat->document()->setUndoRedoEnabled(false);
    const QTextCursor cursor = ui->txtChat->textCursor();
    EstiloDeTranscripcion estilo;
    estilo.parrafo = cursor.blockFormat();
    estilo.texto = cursor.charFormat();
    estilo.dia = estilo.parrafo;
    estilo.dia.setAlignment(Qt::AlignHCenter);
    estilo.textoDia = estilo.texto;
    estilo.textoDia.setForeground(QColor(QStringLiteral("gray")));
    // A long word breaks where the line ends instead of making one endless line.
    ui->txtChat->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    // The field cannot hold invisible break points: a long text without a space (pasted,
    // for instance) breaks its lines anywhere instead, which costs no more than its length.
    // Told before the field lays the text out.
    QObject::connect(ui->txtMensaje->document(), &QTextDocument::contentsChange, contexto, [ui] {
        QTextDocument *campo = ui->txtMensaje->document();
        const bool sinCortes = campo->characterCount() > palabraSinCortes
            && tramoSinEspaciosMasLargo(campo->toRawText()) > palabraSinCortes;
        const auto modo = sinCortes ? QTextOption::WrapAnywhere : QTextOption::WordWrap;
        if (ui->txtMensaje->wordWrapMode() != modo)
            ui->txtMensaje->setWordWrapMode(modo);
    });
    return estilo;
}

void escribirMensaje(QTextCursor &cursor, const EstiloDeTranscripcion &estilo,
    const PaginasDeConversacion::Mensaje &mensaje)
{
    using Estado = PaginasDeConversacion::Estado;
    const QString remitente = mensaje.esPropio ? QStringLiteral("Tú") : estilo.nombreOtro;
    QTextCharFormat formato = estilo.texto;
    formato.setForeground(QColor(mensaje.estado != Estado::guardado ? QStringLiteral("gray")
            : mensaje.esPropio                                      ? QStringLiteral("blue")
                                                                    : QStringLiteral("green")));
    const QString hora = mensaje.hora.isValid() ? mensaje.hora.toString(QStringLiteral("hh:mm"))
                                                : QStringLiteral("--:--");
    QList<TramoDeMensaje> tramos
        = tramosDeTexto(u'[' + hora + QStringLiteral("] ") + remitente + QStringLiteral(": "));
    tramos += tramosDeMensaje(mensaje.texto);
    if (mensaje.estado == Estado::pendiente)
        tramos += tramosDeTexto(QStringLiteral(" (pendiente)"));
    else if (mensaje.estado == Estado::noGuardado)
        tramos += tramosDeTexto(QStringLiteral(" (no guardado)"));
    for (const TramoDeMensaje &tramo : std::as_const(tramos)) {
        QTextCharFormat formatoTramo = formato;
        if (tramo.negrita)
            formatoTramo.setFontWeight(QFont::Bold);
        formatoTramo.setFontItalic(tramo.cursiva);
        formatoTramo.setFontUnderline(tramo.subrayado);
        formatoTramo.setFontStrikeOut(tramo.tachado);
        if (tramo.emoji)
            formatoTramo.setFontFamilies(QStringList { familiaEmoji });
        cursor.insertText(tramo.texto, formatoTramo);
    }
}

// The rows, each a paragraph of its own, from the cursor on: `primerParrafo` when the
// cursor's paragraph is still to be written.
void escribirFilas(QTextCursor &cursor, const EstiloDeTranscripcion &estilo,
    const PaginasDeConversacion &paginas, const QList<PaginasDeConversacion::Fila> &filas,
    bool primerParrafo)
{
    for (const PaginasDeConversacion::Fila &fila : filas) {
        const QTextBlockFormat &formato = fila.esDia() ? estilo.dia : estilo.parrafo;
        if (primerParrafo)
            cursor.setBlockFormat(formato);
        else
            cursor.insertBlock(formato, estilo.texto);
        primerParrafo = false;
        if (fila.esDia())
            cursor.insertText(fila.texto, estilo.textoDia);
        else
            escribirMensaje(cursor, estilo, paginas.mensaje(fila.mensaje));
    }
}

// The paragraphs from the top down to, not including, paragraph `hasta`.
void quitarArriba(QTextCursor &cursor, int hasta)
{
    cursor.setPosition(0);
    // The paragraph left first keeps its formats.
    cursor.setPosition(
        cursor.document()->findBlockByNumber(hasta).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// The last `cuantos` paragraphs, with the line end before them: the one left last keeps
// its formats.
void quitarAbajo(QTextCursor &cursor, int cuantos)
{
    QTextDocument *documento = cursor.document();
    const QTextBlock primero = documento->findBlockByNumber(documento->blockCount() - cuantos);
    cursor.setPosition(qMax(0, primero.position() - 1));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// The change written in one edit, laid out once. What stays of the transcript stays where
// it is on the screen: the view moves by as much as rows put or taken above it did. Only
// the paragraphs above it are measured.
void mostrarCambio(QTextEdit *transcripcion, const EstiloDeTranscripcion &estilo,
    const PaginasDeConversacion &paginas, const PaginasDeConversacion::Cambio &cambio)
{
    if (cambio.vacio())
        return;
    QTextDocument *documento = transcripcion->document();
    QAbstractTextDocumentLayout *disposicion = documento->documentLayout();
    QScrollBar *barra = transcripcion->verticalScrollBar();
    const int antes = documento->isEmpty() ? 0 : documento->blockCount();
    const bool quedan = antes > cambio.quitarArriba + cambio.quitarAbajo;
    const bool arriba = quedan && (cambio.quitarArriba > 0 || !cambio.ponerArriba.isEmpty());
    const int valor = barra->value();
    QTextCursor ancla(documento);
    qreal arribaAntes = 0;
    if (arriba) {
        const QTextBlock queda = documento->findBlockByNumber(int(cambio.quitarArriba));
        arribaAntes = disposicion->blockBoundingRect(queda).top();
        ancla.setPosition(queda.position());
    }

    // Each end in an edit of its own: the layout redoes the paragraphs from where an edit
    // starts to where it ends, so one edit over both would lay out every paragraph kept.
    // The end that grows goes first: a transcript that shrank first could pull the view to
    // an end, which asks for a page while this one is half written.
    QTextCursor cursor(documento);
    auto editarArriba = [&] {
        cursor.beginEditBlock();
        if (cambio.quitarArriba > 0)
            quitarArriba(cursor, int(cambio.quitarArriba));
        if (!cambio.ponerArriba.isEmpty()) {
            // A paragraph of our own before the first one, that the rows are written from.
            cursor.setPosition(0);
            const QTextBlock primero = cursor.block();
            cursor.insertBlock(primero.blockFormat(), primero.charFormat());
            cursor.setPosition(0);
            escribirFilas(cursor, estilo, paginas, cambio.ponerArriba, true);
        }
        cursor.endEditBlock();
    };
    auto editarAbajo = [&] {
        cursor.beginEditBlock();
        if (!quedan) {
            cursor.select(QTextCursor::Document);
            cursor.removeSelectedText();
        } else if (cambio.quitarAbajo > 0) {
            quitarAbajo(cursor, int(cambio.quitarAbajo));
        }
        cursor.movePosition(QTextCursor::End);
        escribirFilas(cursor, estilo, paginas, cambio.ponerAbajo, documento->isEmpty());
        cursor.endEditBlock();
    };
    const bool abajoPrimero = !cambio.ponerAbajo.isEmpty();
    if (abajoPrimero)
        editarAbajo();
    if (arriba)
        editarArriba();
    if (!abajoPrimero)
        editarAbajo();

    if (arriba)
        barra->setValue(
            valor + qRound(disposicion->blockBoundingRect(ancla.block()).top() - arribaAntes));
}
}

ChatWindow::ChatWindow(const Usuario *usuarioPropio, const Usuario *usuarioChat, QWidget *parent)
    : ChatWindow(usuarioPropio, usuarioChat, nullptr, parent)
{ }

ChatWindow::ChatWindow(const Usuario *usuarioPropio, const Usuario *usuarioChat,
    CarpetasCompartidas *carpetas, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ChatWindow)
    , m_usuarioPropio(usuarioPropio)
    , m_usuarioChat(usuarioChat)
    , m_carpetas(carpetas)
{
    if (!m_carpetas) {
        m_carpetasPropias = std::make_unique<CarpetasCompartidas>();
        m_carpetas = m_carpetasPropias.get();
    }
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Chat con ") + textoEnUnaLinea(usuarioChat->nombre()));
    resize(500, 400);
    // Names and degrees come from the profile file: text, never markup.
    ui->labelNombre->setTextFormat(Qt::PlainText);
    ui->labelCarrera->setTextFormat(Qt::PlainText);
    ui->labelNombre->setText(QStringLiteral("Chat con: ") + usuarioChat->nombre());
    ui->labelCarrera->setText(QStringLiteral("Carrera: ") + usuarioChat->carrera());
    nombrarParaLectoresDePantalla(ui, usuarioChat->nombre());
    m_estilo = prepararTranscripcion(ui, this);
    m_estilo.nombreOtro = usuarioChat->nombre();
    m_archivoChat = nombreArchivoChat();
    prepararCompartir();
    cargarHistorial();

    // The keyboard goes to the message field; Tab goes on to "Enviar", to the transcript,
    // whose caret walks it line by line as a screen reader reads it, and back to the field.
    ui->txtMensaje->installEventFilter(this);
    ui->txtChat->installEventFilter(this);
    ui->txtMensaje->setTabChangesFocus(true);
    ui->txtChat->setTabChangesFocus(true);
    ui->txtChat->setFocusPolicy(Qt::StrongFocus);
    ui->txtChat->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setTabOrder(ui->txtMensaje, ui->btnEnviar);
    setTabOrder(ui->btnEnviar, ui->txtChat);
    ui->btnEnviar->setShortcut(QKeySequence(Qt::ALT | Qt::Key_E));
    // Not the dialog's default button, whose frame is always drawn as a focused one's: the
    // frame shows where the focus is. Enter on it still sends (eventFilter).
    ui->btnEnviar->setAutoDefault(false);
    ui->btnEnviar->installEventFilter(this);
    m_anunciador = new Anunciador(this);
    ui->txtMensaje->setFocus();
}

// Only the form goes here: when the main window closes first, the records
// these pointers name are already gone.
ChatWindow::~ChatWindow()
{
    delete ui;
}

QString ChatWindow::borrador() const
{
    return ui->txtMensaje->toPlainText();
}

void ChatWindow::ponerBorrador(const QString &texto)
{
    ui->txtMensaje->setPlainText(texto);
    ui->txtMensaje->moveCursor(QTextCursor::End);
}

QString ChatWindow::nombreArchivoChat() const
{
    return ubicarArchivoConversacion(nombreArchivoConversacion(
        m_usuarioPropio->claveConversacion(), m_usuarioChat->claveConversacion()));
}

// The file stays open while the window lives: pages are read from it as the user scrolls,
// and only as far as they go. A page comes in when the view reaches either end.
void ChatWindow::cargarHistorial()
{
    m_paginas = paginasDeLaConversacion();
    QTextEdit *transcripcion = ui->txtChat;
    mostrarCambio(transcripcion, m_estilo, m_paginas, m_paginas.paginaAnterior());

    // The view stays at the end while the window is laid out and shown, until the user
    // scrolls away from it.
    QScrollBar *barra = transcripcion->verticalScrollBar();
    barra->setValue(barra->maximum());
    m_enElFinal = true;
    // No message leaves the transcript while text is selected in it, which it could cut short.
    auto pagina = [this, transcripcion](bool anterior) {
        m_paginas.retenerSeleccion(transcripcion->textCursor().hasSelection());
        mostrarCambio(transcripcion, m_estilo, m_paginas,
            anterior ? m_paginas.paginaAnterior() : m_paginas.paginaSiguiente());
    };
    connect(barra, &QScrollBar::valueChanged, this, [this, barra, pagina](int valor) {
        m_enElFinal = valor == barra->maximum() && !quedanMensajesSiguientes();
        if (valor == barra->minimum())
            pagina(true);
        else if (valor == barra->maximum())
            pagina(false);
    });
    connect(barra, &QScrollBar::rangeChanged, this, [this, barra, pagina](int minimo, int maximo) {
        if (m_enElFinal)
            barra->setValue(maximo);
        // A transcript too short to scroll gets no scroll to the top: fill it until it does.
        if (minimo == maximo)
            pagina(true);
    });
}

void ChatWindow::agregarMensaje(const QString &texto, bool esPropio, const QDateTime &hora)
{
    mostrarCambio(ui->txtChat, m_estilo, m_paginas,
        m_paginas.agregar(MensajeGuardado { esPropio, hora, texto }));
}

// The whole conversation's first message, read from the file when it is far above.
void ChatWindow::irAlPrincipio()
{
    QTextCursor cursor = ui->txtChat->textCursor();
    cursor.clearSelection();
    ui->txtChat->setTextCursor(cursor);
    m_paginas.retenerSeleccion(false);
    m_enElFinal = false;
    mostrarCambio(ui->txtChat, m_estilo, m_paginas, m_paginas.paginaPrimera());
    QScrollBar *barra = ui->txtChat->verticalScrollBar();
    barra->setValue(barra->minimum());
}

// The newest message, sent or received, with the view kept there.
void ChatWindow::irAlFinal()
{
    QTextCursor cursor = ui->txtChat->textCursor();
    cursor.clearSelection();
    ui->txtChat->setTextCursor(cursor);
    m_paginas.retenerSeleccion(false);
    m_enElFinal = true;
    mostrarCambio(ui->txtChat, m_estilo, m_paginas, m_paginas.paginaUltima());
    QScrollBar *barra = ui->txtChat->verticalScrollBar();
    barra->setValue(barra->maximum());
    m_enElFinal = !quedanMensajesSiguientes();
}

void ChatWindow::reescribirMensaje(qint64 numero)
{
    const qsizetype fila = m_paginas.filaDe(numero);
    if (fila < 0)
        return;
    QTextCursor cursor(ui->txtChat->document()->findBlockByNumber(int(fila)));
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    escribirMensaje(cursor, m_estilo, m_paginas.mensaje(numero));
    cursor.endEditBlock();
}

// Ctrl+Enter sends as a click on "Enviar" does; a plain Enter still breaks the
// line, the field being a multi-line one. Enter on "Enviar" itself sends too.
bool ChatWindow::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == ui->txtMensaje && evento->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        if (enter && (tecla->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            ui->btnEnviar->click();
            return true;
        }
    }
    if (objeto == ui->btnEnviar && evento->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)
            && (tecla->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            ui->btnEnviar->click();
            return true;
        }
    }
    // Home and End, with Ctrl or without, go to the ends of the whole conversation, not of
    // the pages the transcript holds.
    if (objeto == ui->txtChat && evento->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        const auto modificadores = tecla->modifiers() & ~Qt::KeypadModifier;
        if (modificadores == Qt::NoModifier || modificadores == Qt::ControlModifier) {
            if (tecla->key() == Qt::Key_Home) {
                irAlPrincipio();
                return true;
            }
            if (tecla->key() == Qt::Key_End) {
                irAlFinal();
                return true;
            }
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void ChatWindow::on_btnEnviar_clicked()
{
    const QString texto = ui->txtMensaje->toPlainText().trimmed();
    if (texto.isEmpty()) {
        ui->txtMensaje->setFocus();
        return;
    }
    // One reading of the clock: the transcript and the file show the same time.
    const QDateTime ahora = Reloj::ahora();
    const QByteArray linea = lineaConversacion(true, ahora, texto).toUtf8();
    QString causa;
    // Behind a message still waiting for the file, a new one waits too: they go in in order.
    const ResultadoDelIntento intento = m_pendientes.isEmpty()
        ? intentarGuardarEnArchivoConversacion(m_archivoChat, linea, &causa)
        : ResultadoDelIntento::ocupado;
    using Estado = PaginasDeConversacion::Estado;
    const Estado estado = intento == ResultadoDelIntento::guardado ? Estado::guardado
        : intento == ResultadoDelIntento::ocupado                  ? Estado::pendiente
                                                                   : Estado::noGuardado;
    const qint64 numero = m_paginas.dados();
    mostrarCambio(ui->txtChat, m_estilo, m_paginas,
        m_paginas.agregar(MensajeGuardado { true, ahora, texto }, estado));
    irAlFinal();
    ui->txtMensaje->setFocus();
    // A message that did not go into the file stays in the field, to be sent again.
    if (intento == ResultadoDelIntento::fallido) {
        avisarNoGuardado(causa);
        confirmarEnvio(false);
        return;
    }
    ui->txtMensaje->clear();
    if (intento == ResultadoDelIntento::ocupado) {
        m_pendientes.append({ numero, linea });
        escribirPendientes();
        return;
    }
    compartirEnviado(linea);
    confirmarEnvio(true);
}

// A message the conversation file took goes into the own file of the shared folder too,
// when there is one; the other student's program reads it from there.
void ChatWindow::compartirEnviado(const QByteArray &linea)
{
    if (!carpetaAlcanzable())
        return;
    QString causa;
    if (!guardarEnArchivoConversacion(rutaCompartidaPropia(), linea, &causa))
        qWarning().noquote() << "No se pudo escribir en la carpeta compartida"
                             << rutaCompartidaPropia() << "-" << causa;
    anotarEnviado(linea);
}

namespace {
struct Escritura
{
    bool guardado = false;
    QString causa;
};
}

// The wait for the file's lock happens on a pool thread: the window takes keys meanwhile.
// A window closed before the write ends hears nothing of it.
void ChatWindow::escribirPendientes()
{
    if (m_escribiendo || m_pendientes.isEmpty())
        return;
    m_escribiendo = true;
    auto promesa = std::make_shared<QPromise<Escritura>>();
    QFuture<Escritura> futuro = promesa->future();
    promesa->start();
    QThreadPool::globalInstance()->start(
        [promesa, ruta = m_archivoChat, linea = m_pendientes.first().second] {
            Escritura escritura;
            escritura.guardado = guardarEnArchivoConversacion(ruta, linea, &escritura.causa);
            promesa->addResult(escritura);
            promesa->finish();
        });
    futuro.then(this, [this](const Escritura &escritura) {
        m_escribiendo = false;
        if (escritura.guardado) {
            const auto [numero, linea] = m_pendientes.takeFirst();
            m_paginas.marcar(numero, PaginasDeConversacion::Estado::guardado);
            reescribirMensaje(numero);
            compartirEnviado(linea);
            confirmarEnvio(true);
            escribirPendientes();
            return;
        }
        // Those behind it are not written after it either: the file keeps their order.
        QList<qint64> numeros;
        for (const auto &pendiente : std::as_const(m_pendientes))
            numeros.append(pendiente.first);
        m_pendientes.clear();
        noGuardados(numeros, escritura.causa);
        confirmarEnvio(false);
    });
}

// Marked in the transcript, and their texts back in the field, before what it holds now.
void ChatWindow::noGuardados(const QList<qint64> &numeros, const QString &causa)
{
    QStringList textos;
    for (const qint64 numero : numeros) {
        m_paginas.marcar(numero, PaginasDeConversacion::Estado::noGuardado);
        reescribirMensaje(numero);
        textos.append(m_paginas.mensaje(numero).texto);
    }
    const QString escrito = ui->txtMensaje->toPlainText();
    if (!escrito.trimmed().isEmpty())
        textos.append(escrito);
    ponerBorrador(textos.join(u'\n'));
    avisarNoGuardado(causa);
}

void ChatWindow::avisarNoGuardado(const QString &causa)
{
    qWarning().noquote() << "No se pudo guardar el mensaje en" << m_archivoChat << "-" << causa;
    QMessageBox::warning(this, QStringLiteral("Error"),
        QStringLiteral("No se pudo guardar el mensaje en el archivo: ") + m_archivoChat + u'\n'
            + causa);
}

void ChatWindow::guardarMensaje(const QString &mensaje, bool esPropio, const QDateTime &hora)
{
    const QByteArray linea
        = lineaConversacion(esPropio, hora.isValid() ? hora : Reloj::ahora(), mensaje).toUtf8();
    QString causa;
    if (esPropio)
        anotarEnviado(linea);
    if (!guardarLinea(linea, &causa)) {
        qWarning().noquote() << "No se pudo guardar el mensaje en" << m_archivoChat << "-" << causa;
        QMessageBox::warning(this, QStringLiteral("Error"),
            QStringLiteral("No se pudo guardar el mensaje en el archivo: ") + m_archivoChat + u'\n'
                + causa);
        confirmarEnvio(false);
        return;
    }
    confirmarEnvio(true);
}

// Said at once, and kept in the field's description, which is read when the focus comes
// back to the field (after the error box, for one), until the next message.
void ChatWindow::confirmarEnvio(bool guardado)
{
    const QString resultado = guardado ? QStringLiteral("Mensaje enviado")
                                       : QStringLiteral("No se pudo guardar el mensaje");
    ui->txtMensaje->setAccessibleDescription(
        resultado + QStringLiteral(". Ctrl+Intro envía el mensaje"));
    m_anunciador->anunciar(resultado);
}

// The row under the header: where the conversation is shared, and the buttons that start
// and end it. Made here, not in the form, as it shows only what sharing holds.
void ChatWindow::prepararCompartir()
{
    m_lineaCompartida = new QLabel(this);
    m_lineaCompartida->setObjectName(QStringLiteral("labelCompartida"));
    m_lineaCompartida->setTextFormat(Qt::PlainText);
    m_lineaCompartida->setWordWrap(true);
    m_botonCompartir = new QPushButton(QStringLiteral("&Compartir conversación…"), this);
    m_botonCompartir->setObjectName(QStringLiteral("btnCompartir"));
    m_botonDejar = new QPushButton(QStringLiteral("&Dejar de compartir"), this);
    m_botonDejar->setObjectName(QStringLiteral("btnDejarDeCompartir"));
    // Out of the Tab chain, which goes between the field and "Enviar"; Alt and the
    // underlined letter reach them from the keyboard.
    for (QPushButton *boton : { m_botonCompartir, m_botonDejar })
        boton->setFocusPolicy(Qt::NoFocus);
    auto *fila = new QHBoxLayout;
    fila->addWidget(m_lineaCompartida, 1);
    // Unshared, the line is hidden and the button keeps to the right.
    fila->addStretch(0);
    fila->addWidget(m_botonCompartir);
    fila->addWidget(m_botonDejar);
    auto *columna = qobject_cast<QBoxLayout *>(layout());
    columna->insertLayout(columna->indexOf(ui->labelCarrera) + 1, fila);
    connect(m_botonCompartir, &QPushButton::clicked, this, &ChatWindow::elegirCarpeta);
    connect(m_botonDejar, &QPushButton::clicked, this, &ChatWindow::dejarDeCompartir);
    // The read state of a closed chat: how far the other's file had been read.
    connect(this, &QDialog::finished, this, [this] {
        if (m_seguidor)
            m_carpetas->marcarLeido(m_usuarioPropio->claveConversacion(),
                m_usuarioChat->claveConversacion(), m_seguidor->marca());
    });
    seguirCarpeta();
}

QString ChatWindow::carpetaCompartida() const
{
    return m_carpetas->carpeta(
        m_usuarioPropio->claveConversacion(), m_usuarioChat->claveConversacion());
}

bool ChatWindow::carpetaAlcanzable() const
{
    return m_seguidor && m_seguidor->carpetaAlcanzable();
}

MarcaDeLectura ChatWindow::marcaDeLectura() const
{
    return m_seguidor ? m_seguidor->marca() : MarcaDeLectura();
}

QString ChatWindow::rutaCompartidaPropia() const
{
    const QString propia = m_usuarioPropio->claveConversacion();
    return QDir(carpetaCompartida())
        .filePath(nombreArchivoCompartido(propia, m_usuarioChat->claveConversacion(), propia));
}

void ChatWindow::elegirCarpeta()
{
    const QString carpeta = QFileDialog::getExistingDirectory(this,
        QStringLiteral("Carpeta que compartes con ") + textoEnUnaLinea(m_usuarioChat->nombre()),
        carpetaCompartida());
    if (carpeta.isEmpty())
        return;
    if (!compartirEn(carpeta))
        QMessageBox::warning(this, QStringLiteral("Error"),
            QStringLiteral("No se pudo recordar la carpeta compartida: ") + m_carpetas->ruta());
}

// The earlier messages go into the own shared file once; the transcript then shows both.
bool ChatWindow::compartirEn(const QString &carpeta)
{
    const bool guardado = m_carpetas->compartir(m_usuarioPropio->claveConversacion(),
        m_usuarioChat->claveConversacion(), QDir(carpeta).absolutePath());
    seguirCarpeta();
    recargarTranscripcion(true);
    return guardado;
}

void ChatWindow::dejarDeCompartir()
{
    m_carpetas->dejarDeCompartir(
        m_usuarioPropio->claveConversacion(), m_usuarioChat->claveConversacion());
    seguirCarpeta();
    recargarTranscripcion(true);
}

// The other's file is followed from what it holds now: the transcript reads it whole.
void ChatWindow::seguirCarpeta()
{
    delete m_seguidor;
    m_seguidor = nullptr;
    const QString carpeta = carpetaCompartida();
    if (!carpeta.isEmpty()) {
        m_seguidor = new SeguidorDeArchivo(carpeta, m_usuarioPropio->claveConversacion(),
            m_usuarioChat->claveConversacion(), this);
        connect(m_seguidor, &SeguidorDeArchivo::mensajesNuevos, this, &ChatWindow::recibirMensajes);
        connect(m_seguidor, &SeguidorDeArchivo::conversacionRehecha, this,
            [this] { recargarTranscripcion(true); });
        // What was sent while the folder could not be reached goes there when it is back.
        connect(m_seguidor, &SeguidorDeArchivo::carpetaAlcanzableCambiada, this,
            [this](bool alcanzable) {
                if (alcanzable)
                    ponerAlDiaArchivoPropio(m_archivoChat, rutaCompartidaPropia());
                mostrarCompartir();
                recargarTranscripcion(true);
            });
        m_seguidor->iniciar();
        if (m_seguidor->carpetaAlcanzable())
            ponerAlDiaArchivoPropio(m_archivoChat, rutaCompartidaPropia());
    }
    mostrarCompartir();
}

void ChatWindow::mostrarCompartir()
{
    const QString carpeta = QDir::toNativeSeparators(carpetaCompartida());
    m_botonCompartir->setVisible(carpeta.isEmpty());
    m_botonDejar->setVisible(!carpeta.isEmpty());
    m_lineaCompartida->setVisible(!carpeta.isEmpty());
    if (carpeta.isEmpty())
        m_lineaCompartida->clear();
    else if (carpetaAlcanzable())
        m_lineaCompartida->setText(QStringLiteral("Conversación compartida en ") + carpeta);
    else
        m_lineaCompartida->setText(QStringLiteral("No se puede llegar a la carpeta compartida ")
            + carpeta + QStringLiteral(": se muestra lo guardado en este equipo"));
}

namespace {
// How many of each file's latest messages a shared transcript merges: each file is read
// from its end, so a huge one costs no more than this.
constexpr qsizetype mensajesMezclados = 20000;

QList<MensajeGuardado> ultimosMensajes(const QString &ruta)
{
    QFile archivo;
    if (!abrirArchivoConversacion(archivo, ruta))
        return {};
    LectorDesdeElFinal lector(&archivo);
    return lector.anteriores(mensajesMezclados);
}
}

// Unshared, or while the folder cannot be reached, the working-directory file as ever;
// shared, both files merged.
PaginasDeConversacion ChatWindow::paginasDeLaConversacion()
{
    m_mostrandoMezcla = carpetaAlcanzable();
    m_mezcla.clear();
    m_propios.clear();
    m_delOtro.clear();
    if (!m_mostrandoMezcla) {
        auto archivo = std::make_unique<QFile>();
        if (!abrirArchivoConversacion(*archivo, m_archivoChat))
            return PaginasDeConversacion();
        return PaginasDeConversacion(std::move(archivo));
    }
    const QString propia = m_usuarioPropio->claveConversacion();
    const QString otra = m_usuarioChat->claveConversacion();
    m_propios = mensajesPropios(ultimosMensajes(m_archivoChat), propia, otra);
    m_delOtro = mensajesDelOtro(ultimosMensajes(m_seguidor->ruta()), otra);
    m_mezcla = mezclarConversaciones(m_propios, m_delOtro);
    return paginasDeLaMezcla();
}

// The merged conversation as a conversation file in memory, read by the pages as the
// working-directory one is.
PaginasDeConversacion ChatWindow::paginasDeLaMezcla() const
{
    const QString propia = m_usuarioPropio->claveConversacion();
    QByteArray contenido;
    for (const MensajeCompartido &mensaje : m_mezcla)
        contenido += lineaConversacion(
            mensaje.escritor == propia, mensaje.mensaje.hora, mensaje.mensaje.texto)
                         .toUtf8();
    auto memoria = std::make_unique<QBuffer>();
    memoria->setData(contenido);
    memoria->open(QIODevice::ReadOnly);
    return PaginasDeConversacion(std::move(memoria));
}

// The transcript drawn again from its latest page, at its end.
void ChatWindow::recargarTranscripcion(bool releerArchivos)
{
    m_paginas = releerArchivos ? paginasDeLaConversacion() : paginasDeLaMezcla();
    QTextCursor cursor(ui->txtChat->document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    m_enElFinal = true;
    mostrarCambio(ui->txtChat, m_estilo, m_paginas, m_paginas.paginaAnterior());
    QScrollBar *barra = ui->txtChat->verticalScrollBar();
    barra->setValue(barra->maximum());
}

// Each arrival goes where the merge puts it: at the end, as a message given to the pages;
// before messages shown (the other's clock behind), by merging both files' messages again,
// as a window opened afterwards does, and drawing the transcript again.
void ChatWindow::recibirMensajes(const QList<MensajeCompartido> &mensajes)
{
    if (!m_mostrandoMezcla)
        return;
    bool enMedio = false;
    for (const MensajeCompartido &mensaje : mensajes) {
        m_delOtro.append(mensaje);
        enMedio = enMedio || posicionDeLlegada(m_mezcla, mensaje) < m_mezcla.size();
        if (!enMedio) {
            m_mezcla.append(mensaje);
            agregarMensaje(mensaje.mensaje.texto, false, mensaje.mensaje.hora);
        }
        emit mensajeRecibido(mensaje.mensaje.texto);
    }
    if (enMedio) {
        m_mezcla = mezclarConversaciones(m_propios, m_delOtro);
        recargarTranscripcion(false);
    }
}

// A sent message, as its line reads back (the stamp to the second): where it goes in the
// merge, which the transcript is drawn again to follow when the other's clock is ahead.
void ChatWindow::anotarEnviado(const QByteArray &linea)
{
    if (!m_mostrandoMezcla)
        return;
    const QList<MensajeGuardado> leidos = leerConversacion(linea);
    if (leidos.isEmpty())
        return;
    const MensajeCompartido enviado { leidos.first(), m_usuarioPropio->claveConversacion() };
    m_propios.append(enviado);
    if (posicionDeLlegada(m_mezcla, enviado) == m_mezcla.size()) {
        m_mezcla.append(enviado);
        return;
    }
    m_mezcla = mezclarConversaciones(m_propios, m_delOtro);
    recargarTranscripcion(false);
}

// Shared, the line goes into both files; only the working-directory one must take it.
bool ChatWindow::guardarLinea(const QByteArray &linea, QString *causa)
{
    if (!carpetaAlcanzable())
        return guardarEnArchivoConversacion(m_archivoChat, linea, causa);
    const GuardadoCompartido guardado
        = guardarMensajeCompartido(m_archivoChat, rutaCompartidaPropia(), linea);
    if (!guardado.compartido)
        qWarning().noquote() << "No se pudo escribir en la carpeta compartida"
                             << rutaCompartidaPropia();
    return guardado.local;
}
