// SPDX-License-Identifier: GPL-3.0-or-later
#include "transcripcion.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace {

enum class Formato { Negrita, Cursiva, Subrayado, Tachado, Salto };

const QHash<QString, Formato> &etiquetas()
{
    static const QHash<QString, Formato> lista {
        { QStringLiteral("b"), Formato::Negrita },
        { QStringLiteral("strong"), Formato::Negrita },
        { QStringLiteral("i"), Formato::Cursiva },
        { QStringLiteral("em"), Formato::Cursiva },
        { QStringLiteral("u"), Formato::Subrayado },
        { QStringLiteral("s"), Formato::Tachado },
        { QStringLiteral("strike"), Formato::Tachado },
        { QStringLiteral("del"), Formato::Tachado },
        { QStringLiteral("br"), Formato::Salto },
    };
    return lista;
}

// A tag of the list as found in the text, before it is known to be closed.
struct Etiqueta
{
    qsizetype inicio = 0;
    qsizetype largo = 0;
    QString nombre;
    Formato formato = Formato::Salto;
    bool cierre = false;
    bool emparejada = false;
};

QList<Etiqueta> buscarEtiquetas(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral("<(/?)([A-Za-z]+)\\s*(/?)>"),
        QRegularExpression::UseUnicodePropertiesOption);
    QList<Etiqueta> encontradas;
    for (auto it = forma.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch encontrada = it.next();
        const QString nombre = encontrada.captured(2).toLower();
        const auto formato = etiquetas().constFind(nombre);
        if (formato == etiquetas().cend())
            continue;
        const bool cierre = !encontrada.captured(1).isEmpty();
        const bool vacia = !encontrada.captured(3).isEmpty();
        // "<br/>" is a line break; "</br>" or "<b/>" are not tags of the list.
        const bool salto = *formato == Formato::Salto;
        if ((salto && cierre) || (vacia && !salto))
            continue;
        encontradas.append({ encontrada.capturedStart(), encontrada.capturedLength(), nombre,
            *formato, cierre, *formato == Formato::Salto });
    }
    // A closing tag closes the latest unclosed tag of its name; what stays unpaired is text.
    QHash<QString, QList<qsizetype>> abiertas;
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

QList<TramoDeMensaje> tramosDeTexto(const QString &texto)
{
    QList<TramoDeMensaje> tramos;
    const QString mostrado = textoParaTranscripcion(texto);
    qsizetype posicion = 0;
    auto agregar = [&](qsizetype hasta, bool emoji) {
        if (hasta > posicion) {
            TramoDeMensaje tramo;
            tramo.texto = mostrado.sliced(posicion, hasta - posicion);
            tramo.emoji = emoji;
            tramos.append(tramo);
        }
        posicion = hasta;
    };
    for (const auto &[inicio, largo] : tramosDeEmoji(mostrado)) {
        agregar(inicio, false);
        agregar(inicio + largo, true);
    }
    agregar(mostrado.size(), false);
    return tramos;
}

QString textoParaTranscripcion(const QString &texto)
{
    QString mostrado = texto;
    mostrado.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    for (const char16_t salto : { u'\r', u'\n', char16_t(QChar::ParagraphSeparator) })
        mostrado.replace(QChar(salto), QChar::LineSeparator);
    for (const char16_t marca : { u'\uFDD0', u'\uFDD1' })
        mostrado.replace(QChar(marca), QChar::ReplacementCharacter);
    if (tramoSinEspaciosMasLargo(mostrado) <= tramoSinCortes)
        return mostrado;
    QString conCortes;
    conCortes.reserve(mostrado.size() + mostrado.size() / tramoSinCortes);
    qsizetype seguidos = 0;
    for (qsizetype i = 0; i < mostrado.size(); ++i) {
        const QChar c = mostrado.at(i);
        // Never inside a surrogate pair, nor before a mark that joins or varies what precedes.
        if (seguidos >= tramoSinCortes && !c.isLowSurrogate() && !c.isMark() && c != u'\u200D'
            && c != u'\uFE0F' && (i == 0 || mostrado.at(i - 1) != u'\u200D')) {
            conCortes += QChar(0x200B);
            seguidos = 0;
        }
        conCortes += c;
        seguidos = c.isSpace() ? 0 : seguidos + 1;
    }
    return conCortes;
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
    QList<TramoDeMensaje> tramos;
    int profundidad[4] = {};
    auto agregar = [&](const QString &trozo) {
        for (TramoDeMensaje tramo : tramosDeTexto(trozo)) {
            tramo.negrita = profundidad[0] > 0;
            tramo.cursiva = profundidad[1] > 0;
            tramo.subrayado = profundidad[2] > 0;
            tramo.tachado = profundidad[3] > 0;
            if (!tramos.isEmpty()) {
                TramoDeMensaje &anterior = tramos.last();
                if (anterior.negrita == tramo.negrita && anterior.cursiva == tramo.cursiva
                    && anterior.subrayado == tramo.subrayado && anterior.tachado == tramo.tachado
                    && anterior.emoji == tramo.emoji) {
                    anterior.texto += tramo.texto;
                    continue;
                }
            }
            tramos.append(std::move(tramo));
        }
    };
    qsizetype posicion = 0;
    for (const Etiqueta &etiqueta : buscarEtiquetas(texto)) {
        agregar(texto.sliced(posicion, etiqueta.inicio - posicion));
        posicion = etiqueta.inicio + etiqueta.largo;
        if (etiqueta.formato == Formato::Salto)
            agregar(QString(QChar::LineSeparator));
        else
            profundidad[int(etiqueta.formato)] += etiqueta.cierre ? -1 : 1;
    }
    agregar(texto.sliced(posicion));
    return tramos;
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
