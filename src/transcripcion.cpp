// SPDX-License-Identifier: GPL-3.0-or-later
#include "transcripcion.h"

#include <QLocale>

#include <optional>

namespace {

enum class Formato { Negrita, Cursiva, Subrayado, Tachado, Salto };

struct NombreDeEtiqueta
{
    QLatin1StringView nombre;
    Formato formato;
};

constexpr NombreDeEtiqueta etiquetas[] {
    { QLatin1StringView("b"), Formato::Negrita },
    { QLatin1StringView("strong"), Formato::Negrita },
    { QLatin1StringView("i"), Formato::Cursiva },
    { QLatin1StringView("em"), Formato::Cursiva },
    { QLatin1StringView("u"), Formato::Subrayado },
    { QLatin1StringView("s"), Formato::Tachado },
    { QLatin1StringView("strike"), Formato::Tachado },
    { QLatin1StringView("del"), Formato::Tachado },
    { QLatin1StringView("br"), Formato::Salto },
};
constexpr qsizetype cantidadDeEtiquetas = sizeof(etiquetas) / sizeof(etiquetas[0]);

// A tag of the list as found in the text, before it is known to be closed.
struct Etiqueta
{
    qsizetype inicio = 0;
    qsizetype largo = 0;
    qsizetype nombre = 0; // its place in `etiquetas`
    Formato formato = Formato::Salto;
    bool cierre = false;
    bool emparejada = false;
};

bool esLetraAscii(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The tag of the list written at `inicio`: "<", "/" when it closes, its name in either case,
// spaces, "/" when it is empty, ">". Read by hand, each character looked at once, since a
// message may hold hundreds of thousands of them.
std::optional<Etiqueta> etiquetaEn(QStringView texto, qsizetype inicio)
{
    qsizetype i = inicio + 1;
    const bool cierre = i < texto.size() && texto.at(i) == u'/';
    if (cierre)
        ++i;
    const qsizetype inicioNombre = i;
    while (i < texto.size() && esLetraAscii(texto.at(i)))
        ++i;
    const QStringView nombre = texto.sliced(inicioNombre, i - inicioNombre);
    while (i < texto.size() && texto.at(i).isSpace())
        ++i;
    const bool vacia = i < texto.size() && texto.at(i) == u'/';
    if (vacia)
        ++i;
    if (nombre.isEmpty() || i >= texto.size() || texto.at(i) != u'>')
        return std::nullopt;
    for (qsizetype n = 0; n < cantidadDeEtiquetas; ++n) {
        if (nombre.compare(etiquetas[n].nombre, Qt::CaseInsensitive) != 0)
            continue;
        // "<br/>" is a line break; "</br>" or "<b/>" are not tags of the list.
        const bool salto = etiquetas[n].formato == Formato::Salto;
        if ((salto && cierre) || (vacia && !salto))
            return std::nullopt;
        return Etiqueta { inicio, i + 1 - inicio, n, etiquetas[n].formato, cierre, salto };
    }
    return std::nullopt;
}

QList<Etiqueta> buscarEtiquetas(const QString &texto)
{
    QList<Etiqueta> encontradas;
    for (qsizetype i = texto.indexOf(u'<'); i >= 0; i = texto.indexOf(u'<', i)) {
        const std::optional<Etiqueta> etiqueta = etiquetaEn(texto, i);
        if (etiqueta)
            encontradas.append(*etiqueta);
        i += etiqueta ? etiqueta->largo : 1;
    }
    // A closing tag closes the latest unclosed tag of its name; what stays unpaired is text.
    QList<qsizetype> abiertas[cantidadDeEtiquetas];
    for (qsizetype i = 0; i < encontradas.size(); ++i) {
        Etiqueta &etiqueta = encontradas[i];
        if (etiqueta.formato == Formato::Salto)
            continue;
        QList<qsizetype> &pila = abiertas[etiqueta.nombre];
        if (!etiqueta.cierre) {
            pila.append(i);
        } else if (!pila.isEmpty()) {
            encontradas[pila.takeLast()].emparejada = true;
            etiqueta.emparejada = true;
        }
    }
    encontradas.removeIf([](const Etiqueta &etiqueta) { return !etiqueta.emparejada; });
    return encontradas;
}

// Emoji, and the marks that join and vary them: what the colour emoji font draws.
bool esEmoji(char32_t c)
{
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF)
        || (c >= 0x2300 && c <= 0x23FF) || (c >= 0x2B00 && c <= 0x2BFF) || c == 0xFE0F
        || c == 0x200D || c == 0x20E3 || (c >= 0xE0020 && c <= 0xE007F);
}

} // namespace

QList<std::pair<qsizetype, qsizetype>> tramosDeEmoji(QStringView texto)
{
    QList<std::pair<qsizetype, qsizetype>> tramos;
    qsizetype inicio = -1;
    for (qsizetype i = 0; i < texto.size();) {
        const bool par = texto.at(i).isHighSurrogate() && i + 1 < texto.size()
            && texto.at(i + 1).isLowSurrogate();
        const char32_t c
            = par ? QChar::surrogateToUcs4(texto.at(i), texto.at(i + 1)) : texto.at(i).unicode();
        if (esEmoji(c) && inicio < 0) {
            inicio = i;
        } else if (!esEmoji(c) && inicio >= 0) {
            tramos.append({ inicio, i - inicio });
            inicio = -1;
        }
        i += par ? 2 : 1;
    }
    if (inicio >= 0)
        tramos.append({ inicio, texto.size() - inicio });
    return tramos;
}

namespace {

// Appends the text with every line break a U+2028 and the frame marks a replacement
// character; no break point yet.
void agregarEnSuParrafo(QString &destino, QStringView texto)
{
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u'\r' && i + 1 < texto.size() && texto.at(i + 1) == u'\n')
            continue; // the LF that follows is the break
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator)
            destino += QChar::LineSeparator;
        else if (c == u'\uFDD0' || c == u'\uFDD1')
            destino += QChar::ReplacementCharacter;
        else
            destino += c;
    }
}

// Puts the break points into stretches that are laid out one after the other on one line,
// counting on from where the stretch before left off: a line of many short formatted
// stretches costs what the same letters unformatted cost.
class CortesDeLinea
{
public:
    QString aplicar(const QString &texto)
    {
        QString conCortes;
        bool cortado = false;
        for (qsizetype i = 0; i < texto.size(); ++i) {
            const QChar c = texto.at(i);
            // Never inside a surrogate pair, nor before a mark that joins or varies what
            // precedes.
            const qsizetype hasta = m_cortada ? pasoEntreCortes : tramoSinCortes;
            if (m_seguidos >= hasta && !c.isSpace() && !c.isLowSurrogate() && !c.isMark()
                && c != u'\u200D' && c != u'\uFE0F' && m_anterior != u'\u200D') {
                if (!cortado) {
                    conCortes.reserve(texto.size() + texto.size() / pasoEntreCortes + 1);
                    conCortes = texto.first(i);
                    cortado = true;
                }
                conCortes += QChar(0x200B);
                m_seguidos = 0;
                m_cortada = true;
            }
            if (cortado)
                conCortes += c;
            m_seguidos = c.isSpace() ? 0 : m_seguidos + 1;
            if (c.isSpace())
                m_cortada = false;
            m_anterior = c;
        }
        return cortado ? conCortes : texto;
    }

private:
    qsizetype m_seguidos = 0;
    bool m_cortada = false; // the run without a space has a break point already
    QChar m_anterior;
};

// Appends the shown text as stretches of `formato`, the runs of emoji apart.
void agregarConEmoji(
    QList<TramoDeMensaje> &tramos, const QString &mostrado, const TramoDeMensaje &formato)
{
    qsizetype posicion = 0;
    auto agregar = [&](qsizetype hasta, bool emoji) {
        if (hasta > posicion) {
            TramoDeMensaje tramo = formato;
            tramo.texto = mostrado.sliced(posicion, hasta - posicion);
            tramo.emoji = emoji;
            tramos.append(std::move(tramo));
        }
        posicion = hasta;
    };
    for (const auto &[inicio, largo] : tramosDeEmoji(mostrado)) {
        agregar(inicio, false);
        agregar(inicio + largo, true);
    }
    agregar(mostrado.size(), false);
}

bool mismoFormato(const TramoDeMensaje &uno, const TramoDeMensaje &otro)
{
    return uno.negrita == otro.negrita && uno.cursiva == otro.cursiva
        && uno.subrayado == otro.subrayado && uno.tachado == otro.tachado;
}

} // namespace

QList<TramoDeMensaje> tramosDeTexto(const QString &texto)
{
    QList<TramoDeMensaje> tramos;
    agregarConEmoji(tramos, textoParaTranscripcion(texto), TramoDeMensaje());
    return tramos;
}

QString textoParaTranscripcion(const QString &texto)
{
    QString mostrado;
    mostrado.reserve(texto.size());
    agregarEnSuParrafo(mostrado, texto);
    return CortesDeLinea().aplicar(mostrado);
}

qsizetype tramoSinEspaciosMasLargo(QStringView texto)
{
    qsizetype masLargo = 0;
    qsizetype seguidos = 0;
    for (const QChar c : texto) {
        seguidos = c.isSpace() ? 0 : seguidos + 1;
        masLargo = qMax(masLargo, seguidos);
    }
    return masLargo;
}

QList<TramoDeMensaje> tramosDeMensaje(const QString &texto)
{
    // The text between tags, each stretch of one formatting merged with the one before it
    // of the same; the break points and the emoji only then, over what is laid out.
    QList<TramoDeMensaje> formateados;
    int profundidad[4] = {};
    auto agregar = [&](QStringView trozo) {
        if (trozo.isEmpty())
            return;
        TramoDeMensaje tramo;
        tramo.negrita = profundidad[0] > 0;
        tramo.cursiva = profundidad[1] > 0;
        tramo.subrayado = profundidad[2] > 0;
        tramo.tachado = profundidad[3] > 0;
        if (formateados.isEmpty() || !mismoFormato(formateados.last(), tramo))
            formateados.append(std::move(tramo));
        agregarEnSuParrafo(formateados.last().texto, trozo);
    };
    qsizetype posicion = 0;
    for (const Etiqueta &etiqueta : buscarEtiquetas(texto)) {
        agregar(QStringView(texto).sliced(posicion, etiqueta.inicio - posicion));
        posicion = etiqueta.inicio + etiqueta.largo;
        if (etiqueta.formato == Formato::Salto)
            agregar(u"\u2028");
        else
            profundidad[int(etiqueta.formato)] += etiqueta.cierre ? -1 : 1;
    }
    agregar(QStringView(texto).sliced(posicion));

    QList<TramoDeMensaje> tramos;
    CortesDeLinea cortes;
    for (const TramoDeMensaje &formateado : std::as_const(formateados))
        agregarConEmoji(tramos, cortes.aplicar(formateado.texto), formateado);
    return tramos;
}

QString textoEnUnaLinea(const QString &texto)
{
    QString enUnaLinea;
    enUnaLinea.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == u'\r' && i + 1 < texto.size() && texto.at(i + 1) == u'\n')
            continue; // the LF that follows is the break
        const bool salto = (c >= u'\n' && c <= u'\r') || c == u'\u0085' || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator;
        enUnaLinea += salto ? QChar(u'\u21B5') : c;
    }
    return enUnaLinea;
}

QString textoDelDia(const QDate &dia, const QDate &hoy)
{
    if (dia == hoy)
        return QStringLiteral("Hoy");
    if (dia == hoy.addDays(-1))
        return QStringLiteral("Ayer");
    return QLocale(QLocale::Spanish, QLocale::Spain)
        .toString(dia, QStringLiteral("dddd, d 'de' MMMM 'de' yyyy"));
}

QString textoCopiado(const QString &mostrado)
{
    return QString(mostrado).remove(QChar(0x200B));
}
