// SPDX-License-Identifier: GPL-3.0-or-later
#include "fotos.h"
#include "miniaturas.h"

#include "apoyo.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "reloj.h"

#include <QProcess>
#include <QStandardPaths>

#ifdef KERIMBA_CON_GLIB
#include "uriglib.h"
#endif

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// One flat colour lets a test tell by a single pixel which file an image came from: photos are
// made red, and planted thumbnails green.
QImage lleno(const QSize &tamano, Qt::GlobalColor color)
{
    QImage imagen(tamano, QImage::Format_RGB32);
    imagen.fill(color);
    return imagen;
}

// Samples the middle pixel and allows each channel to be off by up to 39, because JPEG and scaling
// shift colours a little. Red (255, 0, 0) and Qt::green (0, 255, 0) differ by 255 in two channels,
// so they can't be confused.
bool esDeColor(const QImage &imagen, Qt::GlobalColor color)
{
    const QColor visto = imagen.pixelColor(imagen.width() / 2, imagen.height() / 2);
    const QColor esperado(color);
    return qAbs(visto.red() - esperado.red()) < 40 && qAbs(visto.green() - esperado.green()) < 40
        && qAbs(visto.blue() - esperado.blue()) < 40;
}

QByteArray png(const QImage &imagen)
{
    QByteArray datos;
    QBuffer buffer(&datos);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(imagen);
    return datos;
}

// The chunks of a PNG file as type and data, read here on their own so that the test does
// not take the program's reader on trust.
QList<QPair<QByteArray, QByteArray>> trozos(const QByteArray &datos)
{
    QList<QPair<QByteArray, QByteArray>> lista;
    // Skips the 8-byte PNG signature. A chunk is then a 4-byte big-endian length, a 4-byte type,
    // the data and a 4-byte checksum, so 12 bytes besides the data. The first chunk, IHDR, has 13
    // bytes of data, which puts the second one at 8 + 12 + 13 = 33.
    qsizetype pos = 8;
    while (pos + 12 <= datos.size()) {
        const quint32 largo = qFromBigEndian<quint32>(datos.constData() + pos);
        // mid() stops at the end of the array, so a length that runs past the file gives shorter
        // data and no read outside it. The checksum is not compared here.
        lista.append({ datos.mid(pos + 4, 4), datos.mid(pos + 8, largo) });
        // The length is widened before it is added, so that a huge value isn't cut to 32 bits
        // where qsizetype has 64.
        pos += 12 + qsizetype(largo);
    }
    return lista;
}

#ifdef Q_OS_UNIX
// Gives the permission bits with the set-id and sticky ones, without the file type. stat follows
// links, so a link reports its target's bits. The -1 of a failed call equals no real mode, so a
// comparison with one fails.
int permisos(const QString &ruta)
{
    struct stat estado
    {
    };
    if (::stat(QFile::encodeName(ruta).constData(), &estado) != 0)
        return -1;
    return int(estado.st_mode & 07777);
}
#endif

// The limit given to cargarFoto by tests that are not about screen density. With it, the thumbnail
// is looked for in the folder that cache.miniaturas() names.
const QSize cajaNormal(500, 500);
}

// A test that loads through cargarFoto creates a CacheTemporal before the first load and keeps its
// photos in a QTemporaryDir, so nothing passes from one row to the next. The usual path is
// cargarFoto, which either uses a cached thumbnail or returns a new one in miniaturaNueva, and
// then guardarMiniatura, which stores the new one.
class TestMiniaturas : public QObject
{
    Q_OBJECT

private slots:
    void nombre_data();
    void nombre();
    void uriDeUnArchivo();
    void uriComoGlib_data();
    void uriComoGlib();
    void mtime_data();
    void mtime();
    void soloArchivosRegulares_data();
    void soloArchivosRegulares();
    void tamanoPara_data();
    void tamanoPara();
    void textosPng();
    void textosPngRotos_data();
    void textosPngRotos();

    void escritaSigueLaNorma_data();
    void escritaSigueLaNorma();
    void laSiguienteCargaLaUsa();
    void laDeOtroProgramaSirve_data();
    void laDeOtroProgramaSirve();
    void viejaOAjenaNoSirveYSeReemplaza_data();
    void viejaOAjenaNoSirveYSeReemplaza();
    void cacheQueNoSePuedeEscribir();
    void fotosQueNoLaNecesitan_data();
    void fotosQueNoLaNecesitan();
    void discoLlenoNoDejaMiniaturaCorta();
    void sinUsoSeBorranSoloLasNuestras();
    void comoLasVeGio();
};

void TestMiniaturas::nombre_data()
{
    QTest::addColumn<QByteArray>("uri");
    QTest::addColumn<QString>("nombre");
    // The standard's own example, and a path with a space and an accent (MD5 from Python).
    QTest::newRow("the standard's example")
        << QByteArray("file:///home/jens/photos/me.png") << "c6ee772d9e49320e97ec29a7eb5b1697.png";
    QTest::newRow("space and accent, percent-encoded")
        << QByteArray("file:///tmp/a%20b/%C3%A9.jpg") << "1fcac21d31454d3d9dddf7e1b5ad339f.png";
}

// The name is a hash of the URI's exact bytes, so a single character escaped in another way would
// lead to another file. This is why the tests below compare whole URIs.
void TestMiniaturas::nombre()
{
    QFETCH(QByteArray, uri);
    QFETCH(QString, nombre);
    QCOMPARE(nombreMiniatura(uri), nombre);
}

// The URI is of the absolute path with "." and ".." taken out, however the photo is named;
// a link keeps its own path, as GIO names it.
void TestMiniaturas::uriDeUnArchivo()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("a b"));
    const QString foto = dir.filePath(QStringLiteral("a b/é.jpg"));
    escribirArchivo(foto, jpeg(lleno(QSize(8, 8), Qt::red)));
    // canonicalFilePath returns an empty string for a file that doesn't exist, so the photo is
    // written first.
    const QString canonica = QFileInfo(foto).canonicalFilePath();
    // On Windows the path starts at its drive: file:///C:/...
    const QString absoluta = canonica.startsWith(u'/') ? canonica : u'/' + canonica;
    // "/" and ":" are left out of the escaping to keep the folders and a Windows drive readable.
    // The space becomes %20, and é becomes its two UTF-8 bytes, %C3%A9.
    const QByteArray esperada = "file://" + QUrl::toPercentEncoding(absoluta, "/:");
    // Checks the expected value itself, so that a mistake in building it can't agree with the same
    // mistake in the program.
    QVERIFY(esperada.contains("/a%20b/%C3%A9.jpg"));

    DirectorioDeTrabajo trabajo;
    QVERIFY(trabajo.isValid());
    // Three spellings of one file: absolute, relative to the current folder, and with "." and ".."
    // in it. The URI must come out equal for the three, while ruta keeps the spelling it was
    // given.
    const QStringList rutas { foto, QDir::current().relativeFilePath(foto),
        dir.path() + "/a b/../a b/./é.jpg" };
    for (const QString &ruta : std::as_const(rutas)) {
        const std::optional<ArchivoFoto> archivo = describirArchivoFoto(ruta);
        QVERIFY2(archivo.has_value(), qPrintable(ruta));
        QCOMPARE(archivo->uri, esperada);
        QCOMPARE(archivo->ruta, ruta);
        QCOMPARE(archivo->modificado, QFileInfo(foto).lastModified().toSecsSinceEpoch());
    }
#ifdef Q_OS_UNIX
    // Through a linked folder, or a link to the photo: the path as given, the photo's time.
    QVERIFY(QFile::link(dir.filePath("a b"), dir.filePath("enlazada")));
    // A link has a modification time of its own; what is expected below is the time of the photo
    // it leads to, since that is what changes when the picture does.
    QVERIFY(QFile::link(foto, dir.filePath("enlace.jpg")));
    for (const QString &nombre :
        { QStringLiteral("enlazada/é.jpg"), QStringLiteral("enlace.jpg") }) {
        const std::optional<ArchivoFoto> archivo = describirArchivoFoto(dir.filePath(nombre));
        QVERIFY2(archivo.has_value(), qPrintable(nombre));
        QCOMPARE(archivo->uri, uriDeArchivo(dir.filePath(nombre)));
        QCOMPARE(archivo->modificado, QFileInfo(foto).lastModified().toSecsSinceEpoch());
    }
#endif
}

void TestMiniaturas::uriComoGlib_data()
{
    QTest::addColumn<QString>("ruta");
    QString ascii;
    // From space to "~" there are 95 characters; without "/", which can't be part of a file name,
    // 94 remain in one name.
    for (char c = ' '; c <= '~'; ++c) {
        if (c != '/')
            ascii += QLatin1Char(c);
    }
    QTest::newRow("every printable ASCII character") << "/tmp/" + ascii;
    QTest::newRow("spaces") << "/home/ana/Mis fotos/foto 1.jpg";
    // The second part writes é as a plain e followed by U+0301. It must be encoded as it stands,
    // e%CC%81, because joining the two into one character would name a different file.
    QTest::newRow("accents, composed and decomposed")
        << QStringLiteral("/home/ana/Lucía/Ñandú/") + QStringLiteral("e\u0301.jpg");
    QTest::newRow("emoji") << QStringLiteral("/home/ana/\U0001F600 fiesta/🎉.png");
    // The "%41" here is part of the name and not an escape, so its percent sign must itself be
    // written as %25.
    QTest::newRow("separators a spreadsheet leaves") << "/fotos/a;b[1]#2?x=%41.jpg";
}

// The URI as GLib writes it (literal for the cases a failure would show, GLib's own where
// it is linked in), so that GIO, the desktop's thumbnailers and the program name a
// photo's thumbnail alike.
void TestMiniaturas::uriComoGlib()
{
    QFETCH(QString, ruta);
    if (QTest::currentDataTag() == QByteArrayView("every printable ASCII character")) {
#ifdef Q_OS_WIN
        // A backslash separates folders on Windows, and GLib writes it as one.
        const QByteArray barra("/");
#else
        const QByteArray barra("%5C");
#endif
        // There is no "/" between "." and "0", as the data row leaves it out. Besides the space,
        // the characters escaped are \" # % ; < > ? [ ] ^ ` { | } and, outside Windows, the
        // backslash; the rest of the punctuation stays as it is.
        const QByteArray esperada
            = "file:///tmp/%20!%22%23$%25&'()*+,-.0123456789:%3B%3C=%3E%3F@ABCDEFGHIJKL"
              "MNOPQRSTUVWXYZ%5B"
            + barra + "%5D%5E_%60abcdefghijklmnopqrstuvwxyz%7B%7C%7D~";
        QCOMPARE(uriDeArchivo(ruta), esperada);
    }
#ifdef KERIMBA_CON_GLIB
    // GLib works on the bytes of the file name, so the path is first encoded as the file system
    // stores it.
    const QByteArray bytes = QFile::encodeName(ruta);
    QCOMPARE(uriDeArchivo(ruta), QByteArray::fromStdString(uriSegunGlib(bytes.toStdString())));
#else
    // The literal comparison above has already run by now, so a build without GLib still checks
    // the ASCII row before skipping.
    QSKIP("built without GLib's headers (libglib2.0-dev)");
#endif
}

void TestMiniaturas::mtime_data()
{
    QTest::addColumn<QByteArray>("valor");
    QTest::addColumn<bool>("coincide");
    QTest::newRow("whole seconds") << QByteArray("1700000000") << true;
    QTest::newRow("with a fraction, as tumbler writes it")
        << QByteArray("1700000000.654321") << true;
    QTest::newRow("another second") << QByteArray("1700000001") << false;
    // The fraction is cut off, not rounded: 1699999999.999 is still second 1699999999, although it
    // lies a millisecond away from the photo's.
    QTest::newRow("another second with a fraction") << QByteArray("1699999999.999") << false;
    QTest::newRow("empty") << QByteArray() << false;
    // A point needs digits after it; signs and spaces are refused as well, so a value counts only
    // when it is plain digits with an optional fraction.
    QTest::newRow("a point and nothing") << QByteArray("1700000000.") << false;
    QTest::newRow("signed") << QByteArray("+1700000000") << false;
    QTest::newRow("spaces") << QByteArray(" 1700000000") << false;
    // Twenty digits don't fit in 64 bits. The value must count as no match, and not wrap round to
    // some other number.
    QTest::newRow("past 64 bits") << QByteArray("99999999999999999999") << false;
}

void TestMiniaturas::mtime()
{
    QFETCH(QByteArray, valor);
    QFETCH(bool, coincide);
    QCOMPARE(mtimeCoincide(valor, 1700000000), coincide);
}

// causa is either a word for something the test creates or, as with "/dev/null", the resource and
// the empty text, the path to be used as it is.
void TestMiniaturas::soloArchivosRegulares_data()
{
    QTest::addColumn<QString>("causa");
    QTest::addColumn<bool>("esFoto");
    QTest::newRow("a regular file") << "file" << true;
    QTest::newRow("a link to a regular file") << "link" << true;
    QTest::newRow("a directory") << "directory" << false;
    QTest::newRow("a FIFO") << "fifo" << false;
    QTest::newRow("a device") << "/dev/null" << false;
    QTest::newRow("a link to a device") << "link to device" << false;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("a resource, which needs no thumbnail") << ":/imagenes/usuario1.jpg" << false;
    QTest::newRow("empty") << "" << false;
}

void TestMiniaturas::soloArchivosRegulares()
{
    QFETCH(QString, causa);
    QFETCH(bool, esFoto);
    QTemporaryDir dir;
    QString ruta = dir.filePath("foto.jpg");
    if (causa == u"file" || causa == u"link") {
        escribirArchivo(ruta, jpeg(lleno(QSize(8, 8), Qt::red)));
        if (causa == u"link") {
            QVERIFY(QFile::link(ruta, dir.filePath("enlace.jpg")));
            ruta = dir.filePath("enlace.jpg");
        }
    } else if (causa == u"directory") {
        QVERIFY(QDir().mkdir(ruta));
    } else if (causa == u"fifo") {
#ifdef Q_OS_UNIX
        // Opening a FIFO for reading waits until someone writes to it, so the kind of file has to
        // be known before it is opened; otherwise the program would hang here.
        QVERIFY(::mkfifo(QFile::encodeName(ruta).constData(), 0600) == 0);
#else
        QSKIP("needs a named pipe");
#endif
    } else if (causa == u"link to device") {
#ifdef Q_OS_UNIX
        // Reading /dev/zero never reaches an end, and behind a link it looks like an ordinary
        // name; the kind that matters is the target's.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ruta));
#else
        QSKIP("device files are Unix ones");
#endif
    } else if (causa != u"missing") {
        // For "missing" this branch is not taken: ruta stays at foto.jpg in the new folder, where
        // nothing was written.
        ruta = causa;
    }
    // A resource gives no description, but it can still be decoded, which is why the check that
    // follows leaves out paths starting with ":".
    QCOMPARE(describirArchivoFoto(ruta).has_value(), esFoto);
    // Nothing but a regular file or a resource is ever decoded.
    if (!esFoto && !ruta.startsWith(u':'))
        QVERIFY(decodificarFoto(ruta, cajaNormal).isNull());
}

// The longer side decides: up to 256 gives 256, up to 512 gives 512, and beyond that there is no
// thumbnail size. So 313 x 313 goes to 512, and 512 x 300 still fits there.
void TestMiniaturas::tamanoPara_data()
{
    QTest::addColumn<QSize>("caja");
    QTest::addColumn<int>("tamano"); // 0: none
    QTest::newRow("small box: large") << QSize(100, 50) << 256;
    QTest::newRow("the card's box on an ordinary screen: large") << QSize(250, 250) << 256;
    QTest::newRow("256 exactly: large") << QSize(256, 256) << 256;
    QTest::newRow("the card's box at 1.25: x-large") << QSize(313, 313) << 512;
    QTest::newRow("the card's box at 2: x-large") << QSize(500, 500) << 512;
    QTest::newRow("512 wide: x-large") << QSize(512, 300) << 512;
    QTest::newRow("denser screen: none") << QSize(750, 750) << 0;
}

void TestMiniaturas::tamanoPara()
{
    QFETCH(QSize, caja);
    QFETCH(int, tamano);
    const std::optional<TamanoMiniatura> dado = tamanoMiniaturaPara(caja);
    // The enumerators' values are the sizes in pixels, so the cast compares directly with the
    // column; 0 stands for an empty optional.
    QCOMPARE(dado ? int(*dado) : 0, tamano);
}

// The text chunks written are read back, by us and by the PNG library (which drops a
// chunk with a wrong checksum), and the image itself is untouched.
void TestMiniaturas::textosPng()
{
    const QImage imagen = lleno(QSize(20, 10), Qt::blue);
    const QByteArray conTextos = conTextosPng(
        png(imagen), { { "Thumb::URI", "file:///a%20b.jpg" }, { "Comment", "hola" } });
    const QHash<QByteArray, QByteArray> textos = ::textosPng(conTextos);
    QCOMPARE(textos.value("Thumb::URI"), QByteArray("file:///a%20b.jpg"));
    QCOMPARE(textos.value("Comment"), QByteArray("hola"));
    // The text goes right after IHDR, so it is chunk 1 and comes before the pixels; a reader can
    // find it without going through the image data.
    QCOMPARE(trozos(conTextos).value(1).first, QByteArray("tEXt"));
    // Written over a file that already names another photo, ours is the one read.
    const QByteArray encima = conTextosPng(conTextos, { { "Thumb::URI", "file:///nueva.jpg" } });
    // The file now carries text for two photos, and the value added last must win. Otherwise a
    // photo that is itself someone's thumbnail would keep the other photo's URI.
    QCOMPARE(::textosPng(encima).value("Thumb::URI"), QByteArray("file:///nueva.jpg"));

    QBuffer buffer;
    buffer.setData(conTextos);
    QImageReader lector(&buffer, "png");
    const QImage leida = lector.read();
    QCOMPARE(leida.text(QStringLiteral("Comment")), QStringLiteral("hola"));
    // The PNG reader may choose another pixel format, so the image is converted to that of the
    // original before the two are compared.
    QCOMPARE(leida.convertToFormat(QImage::Format_RGB32), imagen);

    // Compressed text, as Qt's own writer stores a long one.
    QImage conLargo = imagen;
    // 208 characters in all, long enough for Qt's writer to compress them.
    const QString largo = QStringLiteral("file:///") + QString(200, u'x');
    conLargo.setText(QStringLiteral("Description"), largo);
    const QByteArray comprimido = png(conLargo);
    bool hayZtxt = false;
    for (const auto &trozo : trozos(comprimido))
        hayZtxt = hayZtxt || trozo.first == "zTXt";
    // Makes sure that the sample really holds a compressed chunk; without one, the comparison
    // below would pass without touching the decompression.
    QVERIFY(hayZtxt);
    QCOMPARE(::textosPng(comprimido).value("Description"), largo.toLatin1());
}

void TestMiniaturas::textosPngRotos_data()
{
    QTest::addColumn<QByteArray>("datos");
    // The signature and IHDR take the first 33 bytes, so the added text chunk starts at offset 33.
    // Both damaged samples rely on this.
    const QByteArray bueno = conTextosPng(png(lleno(QSize(4, 4), Qt::red)), { { "a", "b" } });
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a PNG") << QByteArray("GIF89a and more bytes after it");
    // Byte 40 falls inside the text chunk's type field, at 37 to 40, so its length can be read but
    // the chunk is not complete.
    QTest::newRow("cut inside a chunk") << bueno.left(40);
    QByteArray largoFalso = bueno;
    // Offset 33 is the length field of the text chunk. The value written there is close to the
    // 32-bit limit and far past the end of this small file.
    qToBigEndian(quint32(0xFFFFFFF0), largoFalso.data() + 33);
    QTest::newRow("a chunk length past the end") << largoFalso;
}

void TestMiniaturas::textosPngRotos()
{
    QFETCH(QByteArray, datos);
    const QHash<QByteArray, QByteArray> textos = ::textosPng(datos);
    QVERIFY(!textos.contains("Thumb::URI"));
    // What must hold is that reading ends without an invented entry. At most the one text of the
    // good sample, \"a\", may be found.
    QVERIFY(textos.size() <= 1);
}

void TestMiniaturas::escritaSigueLaNorma_data()
{
    QTest::addColumn<qreal>("proporcion");
    QTest::addColumn<QString>("carpeta");
    QTest::addColumn<QSize>("tamano");
    // The photo is 1200 x 900, that is 4:3, so a longer side of 256 gives a height of 192, and one
    // of 512 gives 384.
    QTest::newRow("ordinary screen: large") << 1.0 << "large" << QSize(256, 192);
    QTest::newRow("denser screen: x-large") << 2.0 << "x-large" << QSize(512, 384);
}

// A camera-sized photo: the card gets it as before, and the cache gets its thumbnail of the
// size the screen needs, named, tagged, sized and protected as the standard says.
void TestMiniaturas::escritaSigueLaNorma()
{
    QFETCH(qreal, proporcion);
    QFETCH(QString, carpeta);
    QFETCH(QSize, tamano);
    CacheTemporal cache;
    QTemporaryDir dir;
    const QString foto = dir.filePath("camara.jpg");
    escribirArchivo(foto, jpeg(lleno(QSize(1200, 900), Qt::red)));

    const QSize limite = limiteFoto(cajaFoto, proporcion);
    const FotoCargada cargada = cargarFoto(foto, limite);
    // The card holds the thumbnail itself: no more than the box shows, and fitted to the
    // card's box it is the photo as it was shown before.
    QCOMPARE(cargada.foto.size(), tamano);
    // On a first load the image for the card and the one to be stored are the same, so the card
    // looks alike now and on later loads from the cache.
    QCOMPARE(cargada.foto, cargada.miniaturaNueva);
    QCOMPARE(cargada.foto.size().scaled(cajaFoto, Qt::KeepAspectRatio),
        decodificarFoto(foto, limite).size().scaled(cajaFoto, Qt::KeepAspectRatio));
    QVERIFY(!cargada.desdeMiniatura);
    // Loading and storing are separate steps: cargarFoto returns the thumbnail, and this call puts
    // it on disk and says whether it could.
    QVERIFY(guardarMiniatura(cargada));

    const std::optional<ArchivoFoto> archivo = describirArchivoFoto(foto);
    QVERIFY(archivo);
    carpeta = cache.filePath("thumbnails/" + carpeta);
    // Exactly one file, under the name taken from the URI, so the other entries of the folder, if
    // a write left any visible ones, would show here.
    QCOMPARE(QDir(carpeta).entryList(QDir::Files), QStringList { nombreMiniatura(archivo->uri) });
    const QString ruta = carpeta + u'/' + nombreMiniatura(archivo->uri);
    const QByteArray datos = leerArchivo(ruta);

    QImage miniatura;
    QVERIFY(miniatura.loadFromData(datos, "png"));
    QCOMPARE(miniatura.size(), tamano);
    QVERIFY(esDeColor(miniatura, Qt::red));
    QList<QByteArray> textos;
    for (const auto &[tipo, contenido] : trozos(datos)) {
        if (tipo == "tEXt")
            textos << contenido;
    }
    // A tEXt chunk is the key, a zero byte and the value. The length is given by hand because a
    // QByteArray made from a plain literal would stop at the zero: 10 letters and the zero make 11
    // here, and 12 and the zero make 13 for Thumb::MTime.
    QVERIFY(textos.contains(QByteArray("Thumb::URI\0", 11) + archivo->uri));
    QVERIFY(textos.contains(QByteArray("Thumb::MTime\0", 13)
        + QByteArray::number(QFileInfo(foto).lastModified().toSecsSinceEpoch())));
#ifdef Q_OS_UNIX
    // Just the owner may read the thumbnail or enter its folders, since a thumbnail shows what is
    // in a photo that others may not be allowed to see.
    QCOMPARE(permisos(ruta), 0600);
    QCOMPARE(permisos(carpeta), 0700);
    QCOMPARE(permisos(cache.filePath("thumbnails")), 0700);
#endif
}

// The next load reads the thumbnail instead of the photo: made green here, it shows.
void TestMiniaturas::laSiguienteCargaLaUsa()
{
    CacheTemporal cache;
    QTemporaryDir dir;
    const QString foto = dir.filePath("camara.jpg");
    escribirArchivo(foto, jpeg(lleno(QSize(1200, 900), Qt::red)));
    QVERIFY(guardarMiniatura(cargarFoto(foto, cajaNormal)));
    const ArchivoFoto archivo = *describirArchivoFoto(foto);
    const QString ruta = cache.miniaturas() + u'/' + nombreMiniatura(archivo.uri);
    // The URI and the time are copied from the stored thumbnail, so the green one that replaces it
    // stays valid and differs in its pixels alone.
    const QHash<QByteArray, QByteArray> textos = ::textosPng(leerArchivo(ruta));
    escribirArchivo(ruta,
        conTextosPng(png(lleno(QSize(256, 192), Qt::green)),
            { { "Thumb::URI", textos.value("Thumb::URI") },
                { "Thumb::MTime", textos.value("Thumb::MTime") } }));

    const FotoCargada cargada = cargarFoto(foto, cajaNormal);
    QVERIFY(cargada.desdeMiniatura);
    // A load served from the cache has nothing new to store.
    QVERIFY(cargada.miniaturaNueva.isNull());
    QCOMPARE(cargada.foto.size(), QSize(256, 192));
    QVERIFY(esDeColor(cargada.foto, Qt::green));
}

void TestMiniaturas::laDeOtroProgramaSirve_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("fraccion");
    QTest::addColumn<QSize>("tamano");
    QTest::newRow("Qt's writer: compressed long text")
        << "una foto con un nombre bastante largo.jpg"
        << "" << QSize(256, 192);
    QTest::newRow("tumbler: Thumb::MTime with a fraction") << "foto.jpg"
                                                           << ".250000" << QSize(256, 192);
    QTest::newRow("a name GLib escapes unlike a URL library") << "a;b[1] #2.jpg"
                                                              << "" << QSize(256, 192);
    // The photo is 1200 x 900 in each of these rows, so a thumbnail of 192 x 256 or 128 x 20 is
    // accepted by its size; its proportions are not compared with the photo's.
    QTest::newRow("a tall photo's, shorter than wide thumbnails") << "alta.jpg"
                                                                  << "" << QSize(192, 256);
    // The longer side counts here: 128 is half of 256, and the height of 20 does not rule it out.
    QTest::newRow("half its folder's size, the smallest taken") << "panoramica.jpg"
                                                                << "" << QSize(128, 20);
}

// One written by another program: Qt's own PNG writer, with the text as others put it.
void TestMiniaturas::laDeOtroProgramaSirve()
{
    QFETCH(QString, nombre);
    QFETCH(QString, fraccion);
    QFETCH(QSize, tamano);
    CacheTemporal cache;
    QTemporaryDir dir;
    const QString foto = dir.filePath(nombre);
    escribirArchivo(foto, jpeg(lleno(QSize(1200, 900), Qt::red)));
    const ArchivoFoto archivo = *describirArchivoFoto(foto);
    QImage ajena = lleno(tamano, Qt::green);
    // A URI is plain ASCII once escaped, so going through Latin-1 loses nothing.
    ajena.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(archivo.uri));
    ajena.setText(QStringLiteral("Thumb::MTime"), QString::number(archivo.modificado) + fraccion);
    // Nothing has been stored yet in this new cache, so the folder has to be made before another
    // program's file can be put in it.
    QVERIFY(QDir().mkpath(cache.miniaturas()));
    QVERIFY(ajena.save(cache.miniaturas() + u'/' + nombreMiniatura(archivo.uri), "png"));

    const FotoCargada cargada = cargarFoto(foto, cajaNormal);
    QVERIFY(cargada.desdeMiniatura);
    QVERIFY(esDeColor(cargada.foto, Qt::green));
}

// Each row spoils one thing in a thumbnail that would otherwise be accepted, so a failure points
// to the check that let it through.
void TestMiniaturas::viejaOAjenaNoSirveYSeReemplaza_data()
{
    QTest::addColumn<QString>("causa");
    QTest::newRow("the photo changed since (Thumb::MTime differs)") << "mtime";
    QTest::newRow("another file's thumbnail (Thumb::URI differs)") << "uri";
    QTest::newRow("no Thumb::MTime") << "no mtime";
    QTest::newRow("not a PNG") << "garbage";
    QTest::newRow("implausibly small (1 x 1)") << "1x1";
    QTest::newRow("larger than its folder's size (5000 x 5000)") << "5000x5000";
    QTest::newRow("a fraction of another second") << "fraction";
}

void TestMiniaturas::viejaOAjenaNoSirveYSeReemplaza()
{
    QFETCH(QString, causa);
    CacheTemporal cache;
    QTemporaryDir dir;
    const QString foto = dir.filePath("camara.jpg");
    escribirArchivo(foto, jpeg(lleno(QSize(1200, 900), Qt::red)));
    if (causa == u"mtime") {
        QFile archivo(foto);
        QVERIFY(archivo.open(QIODevice::ReadWrite));
        // Moves the photo's time one hour back, before it is described below. The thumbnail then
        // gets that time plus 3600, so it claims to be newer than the photo. It must still be
        // refused: the times have to be equal, and a later one is not enough.
        QVERIFY(archivo.setFileTime(
            QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    const ArchivoFoto archivo = *describirArchivoFoto(foto);
    // The order matters to the changes below: entry 0 is the URI and entry 1 the time, so
    // removeLast() drops the time.
    QList<QPair<QByteArray, QByteArray>> textos { { "Thumb::URI", archivo.uri },
        { "Thumb::MTime", QByteArray::number(archivo.modificado) } };
    if (causa == u"mtime")
        textos[1].second = QByteArray::number(archivo.modificado + 3600);
    else if (causa == u"uri")
        textos[0].second = "file:///otra/foto.jpg";
    else if (causa == u"no mtime")
        textos.removeLast();
    else if (causa == u"fraction")
        textos[1].second = QByteArray::number(archivo.modificado - 1) + ".999";
    QSize tamano(256, 192);
    if (causa == u"1x1")
        tamano = QSize(1, 1);
    else if (causa == u"5000x5000")
        tamano = QSize(5000, 5000);
    QVERIFY(QDir().mkpath(cache.miniaturas()));
    const QString ruta = cache.miniaturas() + u'/' + nombreMiniatura(archivo.uri);
    escribirArchivo(ruta,
        causa == u"garbage" ? QByteArray("no soy un PNG")
                            : conTextosPng(png(lleno(tamano, Qt::green)), textos));

    const FotoCargada cargada = cargarFoto(foto, cajaNormal);
    QVERIFY(!cargada.desdeMiniatura);
    // Red can come only from the photo, as the planted thumbnail is green or no image at all.
    QVERIFY(esDeColor(cargada.foto, Qt::red));
    QVERIFY(guardarMiniatura(cargada));
    const QByteArray nueva = leerArchivo(ruta);
    QCOMPARE(::textosPng(nueva).value("Thumb::URI"), archivo.uri);
    QCOMPARE(::textosPng(nueva).value("Thumb::MTime"), QByteArray::number(archivo.modificado));
    QVERIFY(esDeColor(QImage::fromData(nueva, "png"), Qt::red));
    // The replacement must be accepted on the next load; otherwise the photo would be decoded and
    // its thumbnail written again each time.
    QVERIFY(cargarFoto(foto, cajaNormal).desdeMiniatura);
}

// A cache folder that cannot be made (a file stands where it should be; root could write
// a read-only one) gives the same photo, and nothing is written anywhere.
void TestMiniaturas::cacheQueNoSePuedeEscribir()
{
    QTemporaryDir dir;
    const QString foto = dir.filePath("camara.jpg");
    escribirArchivo(foto, jpeg(lleno(QSize(1200, 900), Qt::red)));
    QImage conCache;
    {
        // This first cache lives just for this block and gives the image to compare with, so that
        // the broken cache below is the only difference between the two loads.
        CacheTemporal cache;
        conCache = cargarFoto(foto, cajaNormal).foto;
    }
    CacheTemporal cache;
    // A file named thumbnails makes creating the folder fail for any user, root included.
    escribirArchivo(cache.filePath("thumbnails"), "un archivo, no una carpeta");
    const FotoCargada cargada = cargarFoto(foto, cajaNormal);
    QCOMPARE(cargada.foto, conCache);
    QVERIFY(!guardarMiniatura(cargada));
    QCOMPARE(QDir(cache.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { "thumbnails" });
    QVERIFY(QFileInfo(cache.filePath("thumbnails")).isFile());
}

// An invalid guardada means that there is no file to write and ruta is used as it is, which is how
// the resource row works.
void TestMiniaturas::fotosQueNoLaNecesitan_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<QSize>("guardada");
    QTest::addColumn<QSize>("limite");
    QTest::addColumn<QSize>("cargada");
    QTest::newRow("small photo, whole")
        << "chica.jpg" << QSize(300, 200) << cajaNormal << QSize(300, 200);
    // The photo is taller than the box, but its 300 x 600 = 180,000 pixels are fewer than the
    // 250,000 of 500 x 500, so it is not scaled down.
    QTest::newRow("tall photo within the bound's pixels, whole")
        << "alta.jpg" << QSize(300, 600) << cajaNormal << QSize(300, 600);
    QTest::newRow("a resource") << ":/imagenes/usuario1.jpg" << QSize() << cajaNormal
                                << QSize(214, 207);
    // At 4:3, a width of 1100 gives a height of 825. That is more than the 512 pixels of the
    // largest thumbnail, so the photo itself is decoded.
    QTest::newRow("box past the largest thumbnail")
        << "camara.jpg" << QSize(2400, 1800) << QSize(1100, 1100) << QSize(1100, 825);
}

void TestMiniaturas::fotosQueNoLaNecesitan()
{
    QFETCH(QString, ruta);
    QFETCH(QSize, guardada);
    QFETCH(QSize, limite);
    QFETCH(QSize, cargada);
    CacheTemporal cache;
    QTemporaryDir dir;
    if (guardada.isValid()) {
        ruta = dir.filePath(ruta);
        escribirArchivo(ruta, jpeg(lleno(guardada, Qt::red)));
    }
    const FotoCargada resultado = cargarFoto(ruta, limite);
    QCOMPARE(resultado.foto.size(), cargada);
    QCOMPARE(resultado.foto.size(), decodificarFoto(ruta, limite).size());
    QVERIFY(resultado.miniaturaNueva.isNull());
    QVERIFY(!guardarMiniatura(resultado));
    // Not even the folder is made when there is nothing to store.
    QVERIFY(!QFileInfo::exists(cache.filePath("thumbnails")));
}

// A disk that takes only part of the file: the write fails, and neither an empty nor a
// short thumbnail is left, nor the temporary file; an earlier thumbnail stays as it was.
void TestMiniaturas::discoLlenoNoDejaMiniaturaCorta()
{
#ifndef Q_OS_UNIX
    QSKIP("the size limit is a Unix one");
#else
    CacheTemporal cache;
    QTemporaryDir dir;
    const QString foto = dir.filePath("camara.jpg");
    escribirArchivo(foto, jpeg(lleno(QSize(1200, 900), Qt::red)));
    const FotoCargada cargada = cargarFoto(foto, cajaNormal);
    const QString ruta = cache.miniaturas() + u'/' + nombreMiniatura(cargada.archivo.uri);
    // With 0 bytes the first write fails; with 200 a part gets written before the failure. The two
    // could leave different remains, an empty file or a cut one.
    for (const qint64 cabe : { qint64(0), qint64(200) }) {
        {
            // The limit holds while this object lives, so the inner block ends it before the
            // folder is examined and before the test writes files of its own. Inside the block,
            // the name lleno hides the helper function.
            LimiteDeTamano lleno(cabe);
            QVERIFY(lleno.isValid());
            QVERIFY(!guardarMiniatura(cargada));
        }
        QVERIFY(QFileInfo(cache.miniaturas()).isDir());
        // Hidden entries are listed too, so that a temporary file whose name starts with a point
        // would be seen.
        QCOMPARE(QDir(cache.miniaturas())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }
    const QByteArray vieja = "una miniatura anterior";
    escribirArchivo(ruta, vieja);
    {
        // 300 bytes are more than the old file holds but fewer than the new thumbnail needs, so
        // the write starts and then fails. The old content must survive, which means that it can't
        // be overwritten in place.
        LimiteDeTamano lleno(300);
        QVERIFY(!guardarMiniatura(cargada));
    }
    QCOMPARE(leerArchivo(ruta), vieja);
    QCOMPARE(
        QDir(cache.miniaturas()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QFileInfo(ruta).fileName() });
#endif
}

// Thirty days unused, the program's own thumbnails go; a use marks one as used, and another
// program's thumbnail stays however old, as does anything that is no thumbnail.
void TestMiniaturas::sinUsoSeBorranSoloLasNuestras()
{
    CacheTemporal cache;
    QTemporaryDir dir;
    // Gives the clock back even when a failed check leaves the test early, so a fixed time doesn't
    // reach the tests that follow.
    const auto restaurar = qScopeGuard([] { Reloj::soltar(); });
    const QDateTime inicio = QDateTime::currentDateTime();
    Reloj::fijar(inicio);
    QStringList fotos;
    for (const char *nombre : { "usada.jpg", "olvidada.jpg", "ajena.jpg" }) {
        fotos << dir.filePath(QString::fromLatin1(nombre));
        escribirArchivo(fotos.last(), jpeg(lleno(QSize(1200, 900), Qt::red)));
    }
    QVERIFY(guardarMiniatura(cargarFoto(fotos.at(0), cajaNormal)));
    QVERIFY(guardarMiniatura(cargarFoto(fotos.at(1), cajaNormal)));
    const ArchivoFoto ajena = *describirArchivoFoto(fotos.at(2));
    QImage deOtro = lleno(QSize(256, 192), Qt::green);
    deOtro.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(ajena.uri));
    deOtro.setText(QStringLiteral("Thumb::MTime"), QString::number(ajena.modificado));
    deOtro.setText(QStringLiteral("Software"), QStringLiteral("GNOME::ThumbnailFactory"));
    QVERIFY(deOtro.save(cache.miniaturas() + u'/' + nombreMiniatura(ajena.uri), "png"));
    escribirArchivo(cache.miniaturas() + QStringLiteral("/notas.txt"), "no es una miniatura");
    // Every file written now, as the disk's clock says: thirty days back on ours.
    for (const QString &nombre : QDir(cache.miniaturas()).entryList(QDir::Files)) {
        QFile archivo(cache.miniaturas() + u'/' + nombre);
        QVERIFY(archivo.open(QIODevice::ReadWrite));
        // The disk stamps files with the real clock and not with Reloj, so the times are set by
        // hand; from here on the ages can be worked out from inicio.
        QVERIFY(archivo.setFileTime(inicio, QFileDevice::FileModificationTime));
    }
    const QStringList antes = QDir(cache.miniaturas()).entryList(QDir::Files);
    // Two thumbnails of the program, one from elsewhere and the text file.
    QCOMPARE(antes.size(), 4);

    Reloj::fijar(inicio.addDays(20));
    // This load counts as a use on day 20 and renews the thumbnail's age. On that day the limit is
    // day -10, and with files from day 0 onwards nothing is removed.
    QVERIFY(cargarFoto(fotos.at(0), cajaNormal).desdeMiniatura);
    QCOMPARE(borrarMiniaturasSinUso(carpetasMiniaturas(), Reloj::ahora().addDays(-30)), 0);
    Reloj::fijar(inicio.addDays(45));
    // On day 45 the limit is day 15. The thumbnail used on day 20 stays and the forgotten one from
    // day 0 goes; the foreign one and the notes are also from day 0 but are not the program's
    // thumbnails, so the count is 1.
    QCOMPARE(borrarMiniaturasSinUso(carpetasMiniaturas(), Reloj::ahora().addDays(-30)), 1);
    QStringList quedan = antes;
    // Compares the whole listing, so that it is known which file went and not just how many.
    quedan.removeOne(nombreMiniatura(describirArchivoFoto(fotos.at(1))->uri));
    QCOMPARE(QDir(cache.miniaturas()).entryList(QDir::Files), quedan);
    QVERIFY(cargarFoto(fotos.at(0), cajaNormal).desdeMiniatura);
    QVERIFY(cargarFoto(fotos.at(2), cajaNormal).desdeMiniatura);
}

// GIO, which file managers and thumbnailers share, finds the program's thumbnail valid, and
// the program uses one that GIO finds valid, written as another thumbnailer writes it: for
// names that a URL library escapes otherwise, and through a linked folder.
void TestMiniaturas::comoLasVeGio()
{
#ifndef Q_OS_UNIX
    QSKIP("GIO's thumbnail look-up is checked on Unix");
#else
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        QSKIP("GIO's command (libglib2.0-bin) is not installed");
    CacheTemporal cache;
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("a;b [1]"));
    // The link gives the folder a second path. Both sides must build the URI from the path as
    // given; if one followed the link, they would look for different names.
    QVERIFY(QFile::link(dir.filePath("a;b [1]"), dir.filePath("enlazada")));
    auto valida = [&](const QString &foto) {
        QProcess proceso;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        // Points the gio command at this test's cache and not at the user's own, so it looks for
        // thumbnails where the program has just written them.
        entorno.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        // GIO's own local files, without a desktop session's virtual file systems.
        entorno.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
        proceso.setProcessEnvironment(entorno);
        proceso.start(gio,
            { QStringLiteral("info"), QStringLiteral("-a"), QStringLiteral("thumbnail::is-valid"),
                foto });
        // A command that fails or takes more than 20 seconds gives its error text in place of the
        // answer. That text then appears in the message of the check that fails.
        if (!proceso.waitForFinished(20000) || proceso.exitCode() != 0)
            return QByteArray("gio failed: ") + proceso.readAllStandardError();
        return proceso.readAllStandardOutput();
    };

    const QString nuestra = dir.filePath("enlazada/nuestra ;#?.jpg");
    escribirArchivo(nuestra, jpeg(lleno(QSize(1200, 900), Qt::red)));
    // Asked once before anything is stored, so that the TRUE further down can be put down to the
    // program's thumbnail.
    QVERIFY(!valida(nuestra).contains("thumbnail::is-valid: TRUE"));
    QVERIFY(guardarMiniatura(cargarFoto(nuestra, cajaNormal)));
    QVERIFY2(valida(nuestra).contains("thumbnail::is-valid: TRUE"), valida(nuestra).constData());

    const QString suya = dir.filePath("a;b [1]/de tumbler [2].jpg");
    escribirArchivo(suya, jpeg(lleno(QSize(1200, 900), Qt::red)));
    const ArchivoFoto archivo = *describirArchivoFoto(suya);
    // As another thumbnailer writes it: uncompressed text, and no Software of ours.
    escribirArchivo(cache.miniaturas() + u'/' + nombreMiniatura(archivo.uri),
        conTextosPng(png(lleno(QSize(256, 192), Qt::green)),
            { { "Thumb::URI", archivo.uri },
                { "Thumb::MTime", QByteArray::number(archivo.modificado) },
                { "Software", "Tumbler" } }));
    // GIO's verdict comes first: it shows that the planted file follows the norm, so a refusal by
    // cargarFoto below would be the program's own.
    QVERIFY2(valida(suya).contains("thumbnail::is-valid: TRUE"), valida(suya).constData());
    const FotoCargada cargada = cargarFoto(suya, cajaNormal);
    QVERIFY(cargada.desdeMiniatura);
    QVERIFY(esDeColor(cargada.foto, Qt::green));
#endif
}

// Images are drawn and saved in memory and no window is opened, so a QCoreApplication is enough
// and the tests run without a display.
QTEST_GUILESS_MAIN(TestMiniaturas)
#include "tst_miniaturas.moc"
