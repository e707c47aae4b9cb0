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
    const QString texto = QString::fromUtf8(contenido);
    QList<QStringView> lineas = QStringView(texto).split(u'\n');
    // The line end of the last line leaves an empty piece that is no line.
    if (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();

    QList<MensajeGuardado> mensajes;
    for (QStringView linea : std::as_const(lineas)) {
        if (linea.endsWith(u'\r'))
            linea.chop(1);
        const qsizetype primera = linea.indexOf(u'|');
        const qsizetype segunda = primera < 0 ? -1 : linea.indexOf(u'|', primera + 1);
        if (segunda < 0) {
            if (!mensajes.isEmpty())
                mensajes.last().texto += u'\n' + linea.toString();
            continue;
        }
        MensajeGuardado mensaje;
        mensaje.esPropio = linea.first(primera) == u"YO";
        mensaje.hora = QDateTime::fromString(linea.sliced(primera + 1, segunda - primera - 1).toString(),
                                             Qt::ISODate);
        mensaje.texto = linea.sliced(segunda + 1).toString();
        mensajes.append(std::move(mensaje));
    }
    return mensajes;
}
