// SPDX-License-Identifier: GPL-3.0-or-later
#include "conversacion.h"

#include <QStringView>

QString claveNombre(const QString &nombre)
{
    QString clave = nombre.toLower();
    clave.replace(u' ', u'_');
    clave.replace(u'/', u'_');
    clave.replace(u'\\', u'_');
    // No file name can hold a NUL; a name with one would make the chat unsavable.
    clave.replace(QChar(u'\0'), u'_');
    return clave;
}

QString nombreArchivoChat(const QString &nombrePropio, const QString &nombreOtro)
{
    QString primera = claveNombre(nombrePropio);
    QString segunda = claveNombre(nombreOtro);
    if (segunda < primera)
        std::swap(primera, segunda);
    // Both keys in one substitution: a "%1" inside a name stays as written.
    return QStringLiteral("chat_%1_%2.txt").arg(primera, segunda);
}

QString lineaConversacion(bool esPropio, const QDateTime &hora, const QString &texto)
{
    return (esPropio ? QStringLiteral("YO") : QStringLiteral("OTRO")) + u'|'
        + hora.toString(Qt::ISODate) + u'|' + texto + u'\n';
}

QList<MensajeGuardado> leerConversacion(const QByteArray &contenido)
{
    const Conversacion conversacion(contenido);
    return conversacion.mensajes(0, conversacion.cantidad());
}

Conversacion::Conversacion(const QByteArray &contenido)
    : m_texto(QString::fromUtf8(contenido))
{
    const QStringView texto(m_texto);
    for (qsizetype inicio = 0; inicio < texto.size();) {
        qsizetype fin = texto.indexOf(u'\n', inicio);
        if (fin < 0)
            fin = texto.size();
        const QStringView linea = texto.sliced(inicio, fin - inicio);
        const qsizetype primera = linea.indexOf(u'|');
        if (primera >= 0 && linea.indexOf(u'|', primera + 1) >= 0)
            m_inicios.append(inicio);
        inicio = fin + 1;
    }
    // The line end of the last line ends the last message; it adds no empty line to it.
    m_fin = texto.endsWith(u'\n') ? texto.size() - 1 : texto.size();
}

QList<MensajeGuardado> Conversacion::mensajes(qsizetype desde, qsizetype hasta) const
{
    desde = qBound(qsizetype(0), desde, cantidad());
    hasta = qBound(desde, hasta, cantidad());
    QList<MensajeGuardado> lista;
    lista.reserve(hasta - desde);
    const QStringView texto(m_texto);
    for (qsizetype i = desde; i < hasta; ++i) {
        const qsizetype inicio = m_inicios.at(i);
        // A message runs to the line end before the next one's first line.
        const qsizetype fin = i + 1 < cantidad() ? m_inicios.at(i + 1) - 1 : m_fin;
        const QStringView tramo = texto.sliced(inicio, fin - inicio);
        const qsizetype primera = tramo.indexOf(u'|');
        const qsizetype segunda = tramo.indexOf(u'|', primera + 1);
        MensajeGuardado mensaje;
        mensaje.esPropio = tramo.first(primera) == u"YO";
        mensaje.hora = QDateTime::fromString(
            tramo.sliced(primera + 1, segunda - primera - 1).toString(), Qt::ISODate);
        // Each line of the text loses the CR of a CR LF line end.
        mensaje.texto = tramo.sliced(segunda + 1).toString();
        mensaje.texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (mensaje.texto.endsWith(u'\r'))
            mensaje.texto.chop(1);
        lista.append(std::move(mensaje));
    }
    return lista;
}
