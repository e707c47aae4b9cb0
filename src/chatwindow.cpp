// SPDX-License-Identifier: GPL-3.0-or-later
#include "chatwindow.h"
#include "ui_chatwindow.h"

#include "anunciador.h"
#include "archivochat.h"
#include "conversacion.h"
#include "transcripcion.h"
#include "usuario.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// A paragraph of the transcript that heads a day's messages holds the day here.
constexpr int propiedadDia = QTextFormat::UserProperty;

const QString familiaEmoji = QStringLiteral("Noto Color Emoji");

bool esLineaDeDia(const QTextBlock &bloque)
{
    return bloque.blockFormat().hasProperty(propiedadDia);
}

QDate diaDe(const QDateTime &hora)
{
    return hora.isValid() ? hora.date() : QDate();
}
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

ChatWindow::ChatWindow(const Usuario *usuarioPropio, const Usuario *usuarioChat, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ChatWindow)
    , usuarioPropio(usuarioPropio)
    , usuarioChat(usuarioChat)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Chat con ") + textoEnUnaLinea(usuarioChat->nombre()));
    resize(500, 400);
    // Names and degrees come from the profile file: text, never markup.
    ui->labelNombre->setTextFormat(Qt::PlainText);
    ui->labelCarrera->setTextFormat(Qt::PlainText);
    ui->labelNombre->setText(QStringLiteral("Chat con: ") + usuarioChat->nombre());
    ui->labelCarrera->setText(QStringLiteral("Carrera: ") + usuarioChat->carrera());
    nombrarParaLectoresDePantalla();
    prepararTranscripcion();
    archivoChat = nombreArchivoChat();
    cargarHistorial();

    // The keyboard goes to the message field; Tab goes on to "Enviar", to the transcript,
    // whose caret walks it line by line as a screen reader reads it, and back to the field.
    ui->txtMensaje->installEventFilter(this);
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
        usuarioPropio->claveConversacion(), usuarioChat->claveConversacion()));
}

void ChatWindow::nombrarParaLectoresDePantalla()
{
    ui->txtChat->setAccessibleName(QStringLiteral("Conversación con ") + usuarioChat->nombre());
    ui->txtChat->setAccessibleDescription(
        QStringLiteral("Los mensajes de la conversación, del más antiguo al más reciente"));
    ui->txtMensaje->setAccessibleName(QStringLiteral("Mensaje para ") + usuarioChat->nombre());
    ui->txtMensaje->setAccessibleDescription(QStringLiteral("Ctrl+Intro envía el mensaje"));
}

// Colour emoji wherever the text's own font has none; the transcript keeps the paragraph
// and character format its form gives it. Nothing in it is ever undone, so no undo history
// is kept for it.
void ChatWindow::prepararTranscripcion()
{
    new ResaltadorDeEmoji(ui->txtMensaje->document());

    QTextDocument *documento = ui->txtChat->document();
    documento->setUndoRedoEnabled(false);
    const QTextCursor cursor = ui->txtChat->textCursor();
    formatoParrafo = cursor.blockFormat();
    formatoTexto = cursor.charFormat();
    formatoDia = formatoParrafo;
    formatoDia.setAlignment(Qt::AlignHCenter);
    formatoTextoDia = formatoTexto;
    formatoTextoDia.setForeground(QColor(QStringLiteral("gray")));
    // A long word breaks where the line ends instead of making one endless line.
    ui->txtChat->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    // The field cannot hold invisible break points: a long text without a space (pasted,
    // for instance) breaks its lines anywhere instead, which costs no more than its length.
    // Told before the field lays the text out.
    connect(ui->txtMensaje->document(), &QTextDocument::contentsChange, this, [this] {
        QTextDocument *campo = ui->txtMensaje->document();
        const bool sinCortes = campo->characterCount() > tramoSinCortes * 2
            && tramoSinEspaciosMasLargo(campo->toRawText()) > tramoSinCortes * 2;
        const auto modo = sinCortes ? QTextOption::WrapAnywhere : QTextOption::WordWrap;
        if (ui->txtMensaje->wordWrapMode() != modo)
            ui->txtMensaje->setWordWrapMode(modo);
    });
}

bool ChatWindow::quedanMensajesAnteriores() const
{
    return primeroMostrado > 0 || (historial && !historial->alPrincipio());
}

bool ChatWindow::quedanMensajesSiguientes() const
{
    return finMostrado < qsizetype(mensajes.size());
}

// The file stays open while the window lives: older pages are read from it as the user
// scrolls up, and only as far back as they go.
void ChatWindow::cargarHistorial()
{
    if (abrirArchivoConversacion(archivoHistorial, archivoChat)) {
        historial = std::make_unique<LectorDesdeElFinal>(&archivoHistorial);
        guardarLeidos(historial->anteriores(mensajesPorPagina), true);
        insertarMensajes(0, primeroMostrado, true);
    }

    // The view stays at the end while the window is laid out and shown, until the user
    // scrolls away from it.
    QScrollBar *barra = ui->txtChat->verticalScrollBar();
    barra->setValue(barra->maximum());
    enElFinal = true;
    connect(barra, &QScrollBar::valueChanged, this, [this, barra](int valor) {
        enElFinal = valor == barra->maximum() && !quedanMensajesSiguientes();
        if (valor == barra->minimum())
            mostrarPaginaAnterior();
        else if (valor == barra->maximum())
            mostrarPaginaSiguiente();
    });
    connect(barra, &QScrollBar::rangeChanged, this, [this, barra](int minimo, int maximo) {
        if (enElFinal)
            barra->setValue(maximo);
        // A transcript too short to scroll gets no scroll to the top: fill it until it does.
        if (minimo == maximo)
            mostrarPaginaAnterior();
    });
}

// Messages read from the file go before those kept, messages given after them.
void ChatWindow::guardarLeidos(const QList<MensajeGuardado> &leidos, bool alPrincipio)
{
    const QDateTime ahora = QDateTime::currentDateTime();
    auto mensaje = [&ahora](const MensajeGuardado &leido) {
        return Mensaje { leido.esPropio, diaDe(leido.hora),
            leido.hora.isValid() ? leido.hora : ahora, leido.texto };
    };
    if (alPrincipio) {
        for (auto it = leidos.crbegin(); it != leidos.crend(); ++it)
            mensajes.push_front(mensaje(*it));
        primeroMostrado += leidos.size();
        finMostrado += leidos.size();
    } else {
        for (const MensajeGuardado &leido : leidos)
            mensajes.push_back(mensaje(leido));
    }
}

// The page goes in above what is shown, and the view moves down by as much as the message
// the user is reading did, so it stays where it was. Only the paragraphs above it are
// measured. A transcript grown past its bound gives up its last messages.
void ChatWindow::mostrarPaginaAnterior()
{
    if (!quedanMensajesAnteriores())
        return;
    if (primeroMostrado == 0) {
        guardarLeidos(historial->anteriores(mensajesPorPagina), true);
        if (primeroMostrado == 0)
            return;
    }
    const qsizetype desde = qMax(qsizetype(0), primeroMostrado - mensajesPorPagina);

    QTextDocument *documento = ui->txtChat->document();
    QAbstractTextDocumentLayout *disposicion = documento->documentLayout();
    QScrollBar *barra = ui->txtChat->verticalScrollBar();
    const int valor = barra->value();
    // A day line at the top may go: the page can hold the start of that day. The block is
    // found again by its distance from the end, which the page does not change.
    QTextBlock leido = documento->firstBlock();
    if (esLineaDeDia(leido) && leido.next().isValid())
        leido = leido.next();
    const qreal arribaAntes = disposicion->blockBoundingRect(leido).top();
    const int desdeElFinal = documento->characterCount() - leido.position();
    insertarMensajes(desde, primeroMostrado, true);
    leido = documento->findBlock(documento->characterCount() - desdeElFinal);
    const qreal arribaDespues = disposicion->blockBoundingRect(leido).top();
    barra->setValue(valor + qRound(arribaDespues - arribaAntes));

    if (const qsizetype sobran = mensajesDeMas())
        quitarDelFinal(sobran);
}

// The messages taken from the end as the user scrolled up come back at the end, and as
// many leave the top; the view moves up by what left, so it stays where it was.
void ChatWindow::mostrarPaginaSiguiente()
{
    if (!quedanMensajesSiguientes())
        return;
    const qsizetype hasta = qMin(qsizetype(mensajes.size()), finMostrado + mensajesPorPagina);
    insertarMensajes(finMostrado, hasta, false);
    if (const qsizetype sobran = mensajesDeMas())
        quitarDelPrincipio(sobran);
}

// How many messages the transcript holds past its bound. None leave while the user has
// text selected in it, which they could cut short.
qsizetype ChatWindow::mensajesDeMas() const
{
    if (ui->txtChat->textCursor().hasSelection())
        return 0;
    return qMax(qsizetype(0), finMostrado - primeroMostrado - mensajesEnLaTranscripcion);
}

// Each message is one paragraph, with the day line that heads it, if any, just above.
void ChatWindow::quitarDelFinal(qsizetype cuantos)
{
    QTextDocument *documento = ui->txtChat->document();
    QTextBlock bloque = documento->lastBlock();
    for (qsizetype contados = 0;; bloque = bloque.previous()) {
        if (!esLineaDeDia(bloque) && ++contados == cuantos)
            break;
    }
    if (esLineaDeDia(bloque.previous()))
        bloque = bloque.previous();
    finMostrado -= cuantos;
    QTextCursor cursor(documento);
    cursor.setPosition(bloque.position() - 1);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void ChatWindow::quitarDelPrincipio(qsizetype cuantos)
{
    QTextDocument *documento = ui->txtChat->document();
    QAbstractTextDocumentLayout *disposicion = documento->documentLayout();
    QScrollBar *barra = ui->txtChat->verticalScrollBar();
    QTextBlock bloque = documento->firstBlock();
    for (qsizetype contados = 0;; bloque = bloque.next()) {
        if (!esLineaDeDia(bloque) && contados++ == cuantos)
            break;
    }
    // The paragraph left first keeps its formats.
    const QTextBlock primero = esLineaDeDia(bloque.previous()) ? bloque.previous() : bloque;
    const int valor = barra->value();
    const qreal arribaAntes = disposicion->blockBoundingRect(documento->lastBlock()).top();

    primeroMostrado += cuantos;
    QTextCursor cursor(documento);
    cursor.beginEditBlock();
    cursor.setPosition(primero.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The first message with a time stamp left at the top heads its day, as on any page.
    if (conLineasDeDia) {
        QTextBlock delDia = documento->firstBlock();
        for (qsizetype i = primeroMostrado; i < finMostrado; ++i, delDia = delDia.next()) {
            if (esLineaDeDia(delDia))
                break;
            if (mensajes[i].dia.isValid()) {
                ponerLineaDeDia(cursor, delDia, mensajes[i].dia);
                break;
            }
        }
    }
    cursor.endEditBlock();

    const qreal arribaDespues = disposicion->blockBoundingRect(documento->lastBlock()).top();
    barra->setValue(valor + qRound(arribaDespues - arribaAntes));
}

QDate ChatWindow::primerDiaMostrado() const
{
    for (qsizetype i = primeroMostrado; i < finMostrado; ++i) {
        if (mensajes[i].dia.isValid())
            return mensajes[i].dia;
    }
    return {};
}

QDate ChatWindow::ultimoDiaMostrado() const
{
    for (qsizetype i = finMostrado; i > primeroMostrado; --i) {
        if (mensajes[i - 1].dia.isValid())
            return mensajes[i - 1].dia;
    }
    return {};
}

void ChatWindow::escribirMensaje(QTextCursor &cursor, const Mensaje &mensaje) const
{
    const QString remitente = mensaje.esPropio ? QStringLiteral("Tú") : usuarioChat->nombre();
    QTextCharFormat formato = formatoTexto;
    formato.setForeground(
        QColor(mensaje.esPropio ? QStringLiteral("blue") : QStringLiteral("green")));
    QList<TramoDeMensaje> tramos
        = tramosDeTexto(u'[' + mensaje.hora.toString(QStringLiteral("hh:mm")) + QStringLiteral("] ")
            + remitente + QStringLiteral(": "));
    tramos += tramosDeMensaje(mensaje.texto);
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

void ChatWindow::escribirDia(QTextCursor &cursor, const QDate &dia) const
{
    QTextBlockFormat formato = formatoDia;
    formato.setProperty(propiedadDia, dia);
    cursor.setBlockFormat(formato);
    cursor.insertText(textoDelDia(dia, QDate::currentDate()), formatoTextoDia);
}

// A paragraph of its own before `bloque`, which keeps its formats, holds the day.
void ChatWindow::ponerLineaDeDia(
    QTextCursor &cursor, const QTextBlock &bloque, const QDate &dia) const
{
    cursor.setPosition(bloque.position());
    cursor.insertBlock(bloque.blockFormat(), bloque.charFormat());
    cursor.movePosition(QTextCursor::PreviousBlock);
    escribirDia(cursor, dia);
}

// Shown at once when the transcript reaches the last message kept; otherwise it comes with
// the page it falls in as the user scrolls down.
void ChatWindow::agregarMensaje(const QString &texto, bool esPropio, const QDateTime &hora)
{
    const bool alFinal = !quedanMensajesSiguientes();
    guardarLeidos({ MensajeGuardado { esPropio, hora, texto } }, false);
    if (alFinal)
        insertarMensajes(finMostrado, finMostrado + 1, false);
}

// Messages kept here, from `desde` up to `hasta`, in one edit, laid out once, each a
// paragraph of its own: before those shown or after them. When the messages shown span
// more than one day, or are not from today, a line with the day heads each day's first
// message.
void ChatWindow::insertarMensajes(qsizetype desde, qsizetype hasta, bool alPrincipio)
{
    if (desde >= hasta)
        return;
    const QDate hoy = QDate::currentDate();
    const QDate primerDia = primerDiaMostrado();
    const QDate ultimoDia = ultimoDiaMostrado();
    const bool conDiasAntes = conLineasDeDia;
    for (qsizetype i = desde; i < hasta; ++i)
        conLineasDeDia = conLineasDeDia || (mensajes[i].dia.isValid() && mensajes[i].dia != hoy);
    conLineasDeDia = conLineasDeDia || (ultimoDia.isValid() && ultimoDia != hoy);
    // Shown without day lines, the messages so far were all of one day: it gets its line.
    const bool diaSinLinea = conLineasDeDia && !conDiasAntes && primerDia.isValid();

    QTextDocument *documento = ui->txtChat->document();
    QTextCursor cursor(documento);
    cursor.beginEditBlock();
    bool primerParrafo = documento->isEmpty();
    auto nuevoParrafo = [&](const QTextBlockFormat &formato) {
        if (primerParrafo)
            cursor.setBlockFormat(formato);
        else
            cursor.insertBlock(formato, formatoTexto);
        primerParrafo = false;
    };
    auto escribir = [&](QDate diaAnterior) {
        for (qsizetype i = desde; i < hasta; ++i) {
            const Mensaje &mensaje = mensajes[i];
            if (conLineasDeDia && mensaje.dia.isValid() && mensaje.dia != diaAnterior) {
                nuevoParrafo(formatoDia);
                escribirDia(cursor, mensaje.dia);
            }
            nuevoParrafo(formatoParrafo);
            escribirMensaje(cursor, mensaje);
            if (mensaje.dia.isValid())
                diaAnterior = mensaje.dia;
        }
        return diaAnterior;
    };

    if (alPrincipio && !documento->isEmpty()) {
        // A paragraph of our own before the first one, that the page is written from.
        cursor.movePosition(QTextCursor::Start);
        const QTextBlock primero = cursor.block();
        cursor.insertBlock(primero.blockFormat(), primero.charFormat());
        cursor.movePosition(QTextCursor::Start);
        primerParrafo = true;
        const QDate ultimoDeLaPagina = escribir(QDate());
        const QTextBlock siguiente = cursor.block().next();
        if (esLineaDeDia(siguiente)
            && siguiente.blockFormat().property(propiedadDia).toDate() == ultimoDeLaPagina) {
            QTextCursor quitar(documento);
            quitar.setPosition(siguiente.position() - 1);
            quitar.setPosition(
                siguiente.position() + siguiente.length() - 1, QTextCursor::KeepAnchor);
            quitar.removeSelectedText();
        } else if (diaSinLinea && primerDia != ultimoDeLaPagina) {
            nuevoParrafo(formatoDia);
            escribirDia(cursor, primerDia);
        }
    } else {
        if (diaSinLinea) {
            QTextCursor arriba(documento);
            arriba.movePosition(QTextCursor::Start);
            ponerLineaDeDia(arriba, arriba.block(), primerDia);
        }
        cursor.movePosition(QTextCursor::End);
        escribir(ultimoDia);
    }
    // Told before the layout is: what it sets off (the scroll bar's range, for one) sees
    // the messages shown as they are.
    if (alPrincipio)
        primeroMostrado = desde;
    else
        finMostrado = hasta;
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
    return QDialog::eventFilter(objeto, evento);
}

void ChatWindow::on_btnEnviar_clicked()
{
    const QString texto = ui->txtMensaje->toPlainText().trimmed();
    if (texto.isEmpty()) {
        ui->txtMensaje->setFocus();
        return;
    }
    agregarMensaje(texto, true, QDateTime::currentDateTime());
    guardarMensaje(texto, true);
    ui->txtMensaje->clear();
    ui->txtMensaje->setFocus();
}

void ChatWindow::guardarMensaje(const QString &mensaje, bool esPropio)
{
    const QByteArray linea
        = lineaConversacion(esPropio, QDateTime::currentDateTime(), mensaje).toUtf8();
    QString causa;
    if (!guardarEnArchivoConversacion(archivoChat, linea, &causa)) {
        qWarning().noquote() << "No se pudo guardar el mensaje en" << archivoChat << "-" << causa;
        QMessageBox::warning(this, QStringLiteral("Error"),
            QStringLiteral("No se pudo guardar el mensaje en el archivo: ") + archivoChat + u'\n'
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
