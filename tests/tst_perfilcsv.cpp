// SPDX-License-Identifier: GPL-3.0-or-later
#include "perfilcsv.h"

#include "apoyo.h"

#include <QtTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
namespace {
// A literal with NUL bytes inside, whole.
template <qsizetype N> QByteArray bytesDe(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

// `texto` as Windows Notepad saves "Unicode": UTF-16 behind a byte-order mark.
QByteArray utf16ConMarca(const QString &texto, QStringConverter::Encoding orden)
{
    QStringEncoder codificador(orden, QStringConverter::Flag::WriteBom);
    return codificador.encode(texto);
}
}

class TestPerfilCsv : public QObject
{
    Q_OBJECT

private slots:
    void dividirCampos_data();
    void dividirCampos();
    void leerPerfiles_data();
    void leerPerfiles();
    void archivoDeMuestra();
    void lineasDeDatos_data();
    void lineasDeDatos();
    void decodificar_data();
    void decodificar();
    void windows1252ComoElSistema();
    void exportacionesDeHojaDeCalculo_data();
    void exportacionesDeHojaDeCalculo();
    void valoresDeHojaDeCalculo_data();
    void valoresDeHojaDeCalculo();
    void filasOmitidas_data();
    void filasOmitidas();
    void aviso_data();
    void aviso();
    void hojasExportadas_data();
    void hojasExportadas();
    void primerasFilas_data();
    void primerasFilas();
};

void TestPerfilCsv::dividirCampos_data()
{
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QStringList>("campos");

    QTest::newRow("plain") << "a,b,c" << QStringList { "a", "b", "c" };
    QTest::newRow("empty fields kept") << ",a,," << QStringList { "", "a", "", "" };
    QTest::newRow("empty line") << "" << QStringList { "" };
    QTest::newRow("comma inside quotes") << "a,\"b, c\",d" << QStringList { "a", "b, c", "d" };
    QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\",x" << QStringList { "say \"hi\"", "x" };
    QTest::newRow("empty quoted field") << "\"\",x" << QStringList { "", "x" };
    QTest::newRow("quote inside unquoted field stays")
        << "a \"b\" c,d" << QStringList { "a \"b\" c", "d" };
    QTest::newRow("text after closing quote") << "\"ab\"cd,e" << QStringList { "abcd", "e" };
    QTest::newRow("unclosed quote runs to the end") << "a,\"b,c" << QStringList { "a", "b,c" };
    QTest::newRow("blank before quote is unquoted")
        << "a, \"b,c\"" << QStringList { "a", " \"b", "c\"" };
}

void TestPerfilCsv::dividirCampos()
{
    QFETCH(QString, linea);
    QFETCH(QStringList, campos);
    QCOMPARE(::dividirCampos(linea), campos);
}

void TestPerfilCsv::leerPerfiles_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<int>("filas");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("carrera");
    QTest::addColumn<int>("edad");
    QTest::addColumn<bool>("dioLike");
    QTest::addColumn<QStringList>("intereses");
    QTest::addColumn<QString>("imagen");

    const QByteArray cabecera = cabeceraPerfiles + "\r\n";
    auto fila = [&](const char *nombre, const QByteArray &datos) -> QTestData & {
        return QTest::newRow(nombre) << (cabecera + datos);
    };

    QTest::newRow("empty file") << QByteArray() << 0 << ""
                                << "" << 0 << false << QStringList() << "";
    QTest::newRow("header only") << cabecera << 0 << ""
                                 << "" << 0 << false << QStringList() << "";
    QTest::newRow("first line is always the header")
        << QByteArray(
               "Ana Ruiz,Medicina,21,1,\"Piano\",a.jpg\nEva Sol,Derecho,22,0,\"Cine\",b.jpg\n")
        << 1 << "Eva Sol"
        << "Derecho" << 22 << false << QStringList { "Cine" } << "b.jpg";
    fila("sample row", "Ana Ruiz,Medicina,21,1,\"Piano;Yoga;Cine\",:/imagenes/usuario2.jpg\r\n")
        << 1 << "Ana Ruiz"
        << "Medicina" << 21 << true << QStringList { "Piano", "Yoga", "Cine" }
        << ":/imagenes/usuario2.jpg";
    fila("LF line ends, no final line end", "Ana,Med,21,1,\"Piano\",x.jpg")
        << 1 << "Ana"
        << "Med" << 21 << true << QStringList { "Piano" } << "x.jpg";
    fila("five fields are skipped", "Ana,Med,21,1,\"Piano\"\r\nEva,Der,22,0,\"Cine\",b.jpg\r\n")
        << 1 << "Eva"
        << "Der" << 22 << false << QStringList { "Cine" } << "b.jpg";
    fila("seven fields load from the first six when the sixth is a photo",
        "Ana,Med,21,1,\"Piano\",:/imagenes/usuario1.jpg,extra\r\n")
        << 1 << "Ana"
        << "Med" << 21 << true << QStringList { "Piano" } << ":/imagenes/usuario1.jpg";
    fila("seven fields with an empty sixth load from the first six",
        "Ana,Med,21,1,\"Piano\",,extra\r\n")
        << 1 << "Ana"
        << "Med" << 21 << true << QStringList { "Piano" } << "";
    fila("seven fields whose sixth names no file are skipped",
        "Ana,Med,21,1,Piano,Yoga,a.jpg\r\nEva,Der,22,0,\"Cine\",b.jpg\r\n")
        << 1 << "Eva"
        << "Der" << 22 << false << QStringList { "Cine" } << "b.jpg";
    fila("empty lines are skipped", "\r\n\r\nAna,Med,21,1,x,a.jpg\r\n\r\n")
        << 1 << "Ana"
        << "Med" << 21 << true << QStringList { "x" } << "a.jpg";
    fila("blanks trimmed", "  Ana Ruiz , Medicina ,21, 1 ,x,  a.jpg  \r\n")
        << 1 << "Ana Ruiz"
        << "Medicina" << 21 << true << QStringList { "x" } << "a.jpg";
    fila("edad with blanks", "A,B, 21 ,0,x,i\r\n")
        << 1 << "A"
        << "B" << 21 << false << QStringList { "x" } << "i";
    fila("edad negative", "A,B,-5,0,x,i\r\n") << 1 << "A"
                                              << "B" << -5 << false << QStringList { "x" } << "i";
    fila("edad not a number is skipped", "A,B,veinte,0,x,i\r\n")
        << 0 << ""
        << "" << 0 << false << QStringList() << "";
    fila("edad formatted as a decimal", "A,B,23.0,0,x,i\r\n")
        << 1 << "A"
        << "B" << 23 << false << QStringList { "x" } << "i";
    fila("edad empty", "A,B,,0,x,i\r\n") << 1 << "A"
                                         << "B" << 0 << false << QStringList { "x" } << "i";
    fila("edad beyond 32 bits is skipped", "A,B,2147483648,0,x,i\r\n")
        << 0 << ""
        << "" << 0 << false << QStringList() << "";
    fila("edad at the 32-bit limit", "A,B,2147483647,0,x,i\r\n")
        << 1 << "A"
        << "B" << 2147483647 << false << QStringList { "x" } << "i";
    fila("dioLike with a leading zero is skipped", "A,B,1,01,x,i\r\n")
        << 0 << ""
        << "" << 0 << false << QStringList() << "";
    fila("dioLike other text is skipped", "A,B,1,quizá,x,i\r\n")
        << 0 << ""
        << "" << 0 << false << QStringList() << "";
    fila("dioLike as a spreadsheet's boolean", "A,B,1,VERDADERO,x,i\r\n")
        << 1 << "A"
        << "B" << 1 << true << QStringList { "x" } << "i";
    fila("a row of empty cells is no profile", ",,,,,\r\nA,B,1,0,x,i\r\n")
        << 1 << "A"
        << "B" << 1 << false << QStringList { "x" } << "i";
    fila("empty imagen", "A,B,1,1,x,   \r\n") << 1 << "A"
                                              << "B" << 1 << true << QStringList { "x" } << "";
    fila("empty intereses keep one empty entry", "A,B,1,1,,i\r\n")
        << 1 << "A"
        << "B" << 1 << true << QStringList { "" } << "i";
    fila("empty pieces of intereses kept", "A,B,1,1,\"a;;b;\",i\r\n")
        << 1 << "A"
        << "B" << 1 << true << QStringList { "a", "", "b", "" } << "i";
    fila("blanks inside the quotes trimmed", "A,B,1,1,\" a ; b \",i\r\n")
        << 1 << "A"
        << "B" << 1 << true << QStringList { "a", "b" } << "i";
    fila("comma inside quoted intereses",
        "Ana Ruiz,Medicina,21,1,\"Piano, Yoga;Cine\",:/imagenes/usuario2.jpg\r\n")
        << 1 << "Ana Ruiz"
        << "Medicina" << 21 << true << QStringList { "Piano, Yoga", "Cine" }
        << ":/imagenes/usuario2.jpg";
    fila("every quote leaves intereses", "A,B,1,1,\"el \"\"mejor\"\" cine\",i\r\n")
        << 1 << "A"
        << "B" << 1 << true << QStringList { "el mejor cine" } << "i";
    fila("unquoted intereses lose their quotes", "A,B,1,1,a\"b;c,i\r\n")
        << 1 << "A"
        << "B" << 1 << true << QStringList { "ab", "c" } << "i";
    fila("quote inside unquoted fields stays", "Ana \"la\" Ruiz,B\"x,1,1,y,fo\"to.jpg\r\n")
        << 1 << "Ana \"la\" Ruiz"
        << "B\"x" << 1 << true << QStringList { "y" } << "fo\"to.jpg";
    fila("quoted name with a comma", "\"Ruiz, Ana\",B,1,0,y,i\r\n")
        << 1 << "Ruiz, Ana"
        << "B" << 1 << false << QStringList { "y" } << "i";
    QTest::newRow("byte-order mark skipped")
        << QByteArray("\xEF\xBB\xBFNombre\r\nJos\xC3\xA9,B,1,0,y,i\r\n") << 1 << "José"
        << "B" << 1 << false << QStringList { "y" } << "i";

    // As spreadsheets save them.
    const QByteArray cabeceraPuntoYComa = "Nombre;Carrera;Edad;DioLike;Intereses;Imagen\r\n";
    QTest::newRow("semicolons, quoted interests")
        << (cabeceraPuntoYComa + "Ana Ruiz;Medicina;21;1;\"Piano;Yoga;Cine\";a.jpg\r\n") << 1
        << "Ana Ruiz"
        << "Medicina" << 21 << true << QStringList { "Piano", "Yoga", "Cine" } << "a.jpg";
    QTest::newRow("semicolons, every cell quoted, comma in a value")
        << QByteArray("\"Nombre\";\"Carrera\";\"Edad\";\"DioLike\";\"Intereses\";\"Imagen\"\n"
                      "\"Ruiz, Ana\";\"Med\";21;1;\"Piano;Yoga\";\"a.jpg\"\n")
        << 1 << "Ruiz, Ana"
        << "Med" << 21 << true << QStringList { "Piano", "Yoga" } << "a.jpg";
    QTest::newRow("semicolons after a byte-order mark")
        << ("\xEF\xBB\xBF" + cabeceraPuntoYComa + "Ana;Med;21;1;x;a.jpg\r\n") << 1 << "Ana"
        << "Med" << 21 << true << QStringList { "x" } << "a.jpg";
    QTest::newRow("tabs, quoted cells")
        << QByteArray("\"Nombre\"\t\"Carrera\"\t\"Edad\"\t\"DioLike\"\t\"Intereses\"\t\"Imagen\"\n"
                      "\"Ruiz, Ana\"\tMed\t21\t1,00\t\"Piano;Yoga\"\ta.jpg\n")
        << 1 << "Ruiz, Ana"
        << "Med" << 21 << true << QStringList { "Piano", "Yoga" } << "a.jpg";
    QTest::newRow("a comma in the header keeps commas")
        << QByteArray("Nombre,Carrera,Edad,DioLike,Intereses;Gustos,Imagen\r\n"
                      "Ana,Med,21,1,\"x;y\",a.jpg\r\n")
        << 1 << "Ana"
        << "Med" << 21 << true << QStringList { "x", "y" } << "a.jpg";
    QTest::newRow("Windows-1252, semicolons")
        << (cabeceraPuntoYComa
               + "Jos\xE9 N\xFA\xF1\x65z;Ingenier\xED"
                 "a;21;1;\"\xBF\x43ine?;5 \x80;\x93\x62ien\x94\";a.jpg\r\n")
        << 1 << "José Núñez"
        << "Ingeniería" << 21 << true << QStringList { "¿Cine?", "5 €", "“bien”" } << "a.jpg";
    fila("Windows-1252 letter ends the file", "A,B,1,0,y,caf\xE9")
        << 1 << "A"
        << "B" << 1 << false << QStringList { "y" } << "café";
    fila("UTF-8 without byte-order mark",
        "Jos\xC3\xA9 N\xC3\xBA\xC3\xB1\x65z,B,1,0,\xC2\xBFy?,i\r\n")
        << 1 << "José Núñez"
        << "B" << 1 << false << QStringList { "¿y?" } << "i";
    fila("line break in a quoted cell, next row kept",
        "\"Ana\r\nRuiz\",Med,21,1,x,a.jpg\r\nEva,Der,22,0,y,b.jpg\r\n")
        << 2 << "Ana\nRuiz"
        << "Med" << 21 << true << QStringList { "x" } << "a.jpg";
    fila("line breaks between quoted interests", "Ana,Med,21,1,\"Piano;\nYoga\n\",a.jpg\n")
        << 1 << "Ana"
        << "Med" << 21 << true << QStringList { "Piano", "Yoga" } << "a.jpg";
    fila("unclosed quote runs to the end, rows before it load",
        "Ana,Med,21,1,x,a.jpg\r\nEva,\"Der,22,0,y,b.jpg\r\nLuz,Arq,20,0,z,c.jpg\r\n")
        << 1 << "Ana"
        << "Med" << 21 << true << QStringList { "x" } << "a.jpg";
    fila("unclosed quote in the last column", "Ana,Med,21,1,x,\"a.jpg\r\n")
        << 1 << "Ana"
        << "Med" << 21 << true << QStringList { "x" } << "a.jpg";
    QTest::newRow("LF line ends") << QByteArray(
        cabeceraPerfiles + "\nAna,Med,21,1,x,a.jpg\n" + "Eva,Der,22,0,y,b.jpg\n")
                                  << 2 << "Ana"
                                  << "Med" << 21 << true << QStringList { "x" } << "a.jpg";
    fila("CR inside a line stays in its field", "Ana,M\red,21,1,x,a.jpg\r")
        << 1 << "Ana"
        << "M\red" << 21 << true << QStringList { "x" } << "a.jpg";

    // CR alone as the line end, as some spreadsheets on macOS save CSV.
    QTest::newRow("CR-only line ends")
        << QByteArray(cabeceraPerfiles + "\rAna,Med,21,1,x,a.jpg\r" + "Eva,Der,22,0,y,b.jpg\r") << 2
        << "Ana"
        << "Med" << 21 << true << QStringList { "x" } << "a.jpg";
    QTest::newRow("CR-only line ends, none after the last row")
        << QByteArray("h\rAna,Med,21,1,x,a.jpg") << 1 << "Ana"
        << "Med" << 21 << true << QStringList { "x" } << "a.jpg";
    QTest::newRow("CR-only line ends, a line break in a quoted cell reads as LF")
        << QByteArray("h\r\"Ana\rRuiz\",Med,21,1,\"x;\ry\",a.jpg\rEva,Der,22,0,y,b.jpg\r") << 2
        << "Ana\nRuiz"
        << "Med" << 21 << true << QStringList { "x", "y" } << "a.jpg";
    QTest::newRow("CR-only line ends, empty lines skipped")
        << QByteArray("h\r\r\rAna,Med,21,1,x,a.jpg\r\r") << 1 << "Ana"
        << "Med" << 21 << true << QStringList { "x" } << "a.jpg";
    QTest::newRow("CR-only line ends, semicolons, Windows-1252")
        << QByteArray(
               "Nombre;Carrera;Edad;DioLike;Intereses;Imagen\rJos\xE9;Med;21;1;\"x;y\";a.jpg\r")
        << 1 << "José"
        << "Med" << 21 << true << QStringList { "x", "y" } << "a.jpg";

    const QString unicode = QString::fromLatin1(cabeceraPerfiles)
        + QStringLiteral("\r\n"
                         "José Núñez,Ingeniería,21,1,\"¿Cine?;5 €;🎸\",ñ.jpg\r\n"
                         "Eva,Der,22,0,y,b.jpg\r\n");
    for (const auto &[nombre, orden] : { std::pair { "UTF-16 LE", QStringConverter::Utf16LE },
             std::pair { "UTF-16 BE", QStringConverter::Utf16BE } }) {
        QTest::newRow(nombre) << utf16ConMarca(unicode, orden) << 2 << "José Núñez"
                              << "Ingeniería" << 21 << true << QStringList { "¿Cine?", "5 €", "🎸" }
                              << "ñ.jpg";
    }
    QTest::newRow("UTF-16 LE, semicolons, CR-only line ends")
        << utf16ConMarca(QStringLiteral("Nombre;Carrera;Edad;DioLike;Intereses;Imagen\r"
                                        "José;Med;21;1;\"x;y\";a.jpg\rEva;Der;22;0;y;b.jpg"),
               QStringConverter::Utf16LE)
        << 2 << "José"
        << "Med" << 21 << true << QStringList { "x", "y" } << "a.jpg";
}

void TestPerfilCsv::leerPerfiles()
{
    QFETCH(QByteArray, contenido);
    QFETCH(int, filas);

    const QList<FilaPerfil> leidas = ::leerPerfiles(contenido);
    QCOMPARE(leidas.size(), filas);
    if (filas == 0)
        return;

    const FilaPerfil &fila = leidas.first();
    QTEST(fila.nombre, "nombre");
    QTEST(fila.carrera, "carrera");
    QTEST(fila.edad, "edad");
    QTEST(fila.dioLike, "dioLike");
    QTEST(fila.intereses, "intereses");
    QTEST(fila.imagen, "imagen");
}

void TestPerfilCsv::archivoDeMuestra()
{
    const QByteArray muestra = leerArchivo(QStringLiteral(KERIMBA_MUESTRA));
    QVERIFY(muestra.endsWith("\r\n"));
    QVERIFY(!muestra.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(muestra.count("\r\n"), 11);
    QVERIFY(muestra.startsWith(cabeceraPerfiles + "\r\n"));

    const QList<FilaPerfil> filas = ::leerPerfiles(muestra);
    QCOMPARE(filas.size(), 10);

    const QStringList carreras { "Ingeniería Informática", "Medicina", "Derecho", "Arquitectura",
        "Ingeniería Civil", "Psicología", "Administración de Empresas", "Diseño Gráfico",
        "Biología", "Comunicación Social" };
    const QList<int> edades { 22, 21, 23, 20, 24, 22, 21, 20, 23, 22 };
    const QList<bool> dioLike { false, false, true, true, false, true, false, true, false, true };
    QSet<QString> nombres;
    for (int i = 0; i < filas.size(); ++i) {
        QCOMPARE(filas[i].carrera, carreras[i]);
        QCOMPARE(filas[i].edad, edades[i]);
        QCOMPARE(filas[i].dioLike, dioLike[i]);
        QCOMPARE(filas[i].intereses.size(), 3);
        QCOMPARE(filas[i].imagen, QStringLiteral(":/imagenes/usuario%1.jpg").arg(i + 1));
        QCOMPARE(filas[i].nombre.split(u' ').size(), 2);
        nombres.insert(filas[i].nombre);
    }
    QCOMPARE(nombres.size(), 10);
    QCOMPARE(filas[2].intereses, (QStringList { "Debate", "Literatura", "Historia" }));
    QCOMPARE(filas[9].intereses, (QStringList { "Periodismo", "Redes Sociales", "Baile" }));

    // The copy compiled into the program is the same file.
    QCOMPARE(leerArchivo(QStringLiteral(":/datos/usuarios.csv")), muestra);
}

void TestPerfilCsv::lineasDeDatos_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<int>("filas");
    QTest::addColumn<int>("lineas");

    QTest::newRow("empty file") << QByteArray() << 0 << 0;
    QTest::newRow("header only, no line end") << QByteArray("Nombre,Carrera") << 0 << 0;
    QTest::newRow("empty and blank lines") << QByteArray("h\r\n\r\n   \r\n\n") << 0 << 0;
    QTest::newRow("no line has six fields")
        << QByteArray("h\nAna,Med\nEva;Der;1;0;x;i\n") << 0 << 2;
    QTest::newRow("a bad line among good ones")
        << QByteArray("h\nAna,Med,21,1,x,a.jpg\nEva,Der\n\nLuz,Arq,20,0,z,c.jpg\n") << 2 << 3;
    QTest::newRow("a cell over three lines is one line")
        << QByteArray("h\n\"Ana\n\nRuiz\",Med,21,1,x,a.jpg\n") << 1 << 1;
    QTest::newRow("unclosed quote takes the rest")
        << QByteArray("h\nAna,\"Med,21,1,x,a.jpg\nEva,Der,22,0,y,b.jpg\n") << 0 << 1;
    // Decoded and split at their line ends, files whose rows all lack columns still count
    // their data lines, so that the window can say so.
    QTest::newRow("CR-only line ends, no line has six fields")
        << QByteArray("h\rAna,Med\rEva,Der,22\r") << 0 << 2;
    QTest::newRow("UTF-16 LE, no line has six fields")
        << utf16ConMarca(QStringLiteral("h\r\nAna;Med\r\n"), QStringConverter::Utf16LE) << 0 << 1;
    QTest::newRow("UTF-16 BE, CR-only, no line has six fields")
        << utf16ConMarca(QStringLiteral("h\rAna,Med\rEva\r"), QStringConverter::Utf16BE) << 0 << 2;
    QTest::newRow("CR-only, header alone") << QByteArray("Nombre,Carrera\r\r") << 0 << 0;
}

void TestPerfilCsv::lineasDeDatos()
{
    QFETCH(QByteArray, contenido);
    const LecturaPerfiles lectura = leerPerfilesConRecuento(contenido);
    QTEST(int(lectura.filas.size()), "filas");
    QTEST(lectura.lineasDeDatos, "lineas");
}

void TestPerfilCsv::decodificar_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("texto");

    QTest::newRow("ASCII") << QByteArray("a,b\r\n") << "a,b\r\n";
    QTest::newRow("UTF-8 is not read as Windows-1252") << QByteArray("Jos\xC3\xA9") << "José";
    QTest::newRow("UTF-8 byte-order mark dropped") << QByteArray("\xEF\xBB\xBF\xC2\xBF") << "¿";
    QTest::newRow("Windows-1252 letters")
        << QByteArray("Jos\xE9 N\xFA\xF1\x65z \xBF\xA1\xC1\xC9\xCD\xD3\xDA\xD1\xFC")
        << "José Núñez ¿¡ÁÉÍÓÚÑü";
    QTest::newRow("Windows-1252 signs")
        << QByteArray("\x80\x85\x91\x92\x93\x94\x96\x97\x99") << "€…‘’“”–—™";
    QTest::newRow("undefined bytes as C1 code points") << QByteArray(
        "\x81\x8D\x8F\x90\x9D\xE9") << QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D\u00E9");
    QTest::newRow("one bad byte makes its whole line Windows-1252")
        << QByteArray("Jos\xC3\xA9 \xE9") << "JosÃ© é";
    QTest::newRow("a Windows-1252 line among UTF-8 lines") << QByteArray(
        "Jos\xC3\xA9\r\nJos\xE9\r\nN\xC3\xBA\xC3\xB1\x65z") << "José\r\nJosé\r\nNúñez";
    QTest::newRow("a Windows-1252 line, CR-only line ends")
        << QByteArray("\xEF\xBB\xBFJos\xC3\xA9\rJos\xE9\r") << "José\rJosé\r";
    QTest::newRow("cut-off sequence at the end") << QByteArray("Jos\xC3") << "JosÃ";
    QTest::newRow("UTF-16 LE behind its byte-order mark")
        << QByteArray("\xFF\xFEJ\0o\0s\0\xE9\0\r\0\n\0\x3C\xD8\xB8\xDF", 18)
        << QString::fromUtf8("José\r\n🎸");
    QTest::newRow("UTF-16 BE behind its byte-order mark")
        << QByteArray("\xFE\xFF\0J\0o\0s\0\xE9\0\r\0\n\xD8\x3C\xDF\xB8", 18)
        << QString::fromUtf8("José\r\n🎸");
    QTest::newRow("UTF-16 with a byte-order mark only") << QByteArray("\xFF\xFE") << "";
    QTest::newRow("UTF-16, a second byte-order mark is text")
        << QByteArray("\xFE\xFF\xFE\xFF\0a", 6) << QString(QChar(0xFEFF)) + u'a';
    QTest::newRow("UTF-16, an odd byte at the end")
        << QByteArray::fromHex("fffe610062") << QString::fromUtf16(u"a\uFFFD");
    QTest::newRow("UTF-16 LE without a byte-order mark stays UTF-8")
        << QByteArray("a\0b\0", 4) << QString::fromUtf8("a\0b\0", 4);
}

void TestPerfilCsv::decodificar()
{
    QFETCH(QByteArray, bytes);
    QTEST(decodificarArchivoPerfiles(bytes), "texto");
}

void TestPerfilCsv::windows1252ComoElSistema()
{
    QByteArray todos;
    for (int byte = 0; byte < 256; ++byte)
        todos.append(char(byte));
#ifdef Q_OS_WIN
    // Windows' own code page 1252.
    QString esperado(256, Qt::Uninitialized);
    QCOMPARE(MultiByteToWideChar(1252, 0, todos.constData(), 256,
                 reinterpret_cast<wchar_t *>(esperado.data()), 256),
        256);
#else
    QStringDecoder sistema("windows-1252");
    if (!sistema.isValid())
        QSKIP("this Qt has no Windows-1252 decoder to compare with");
    const QString esperado = sistema.decode(todos);
#endif
    const QString leido = decodificarWindows1252(todos);
    QCOMPARE(leido.size(), 256);
    for (int byte = 0; byte < 256; ++byte)
        QVERIFY2(leido[byte] == esperado[byte], qPrintable(QString::number(byte, 16)));
}

void TestPerfilCsv::exportacionesDeHojaDeCalculo_data()
{
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QByteArray>("cabecera");
    QTest::addColumn<QString>("guardadoComo");

    // Saved by LibreOffice Calc from perfiles.fods (scripts/hojas-de-prueba), and the
    // same text saved again as other programs and systems save it.
    QTest::newRow("UTF-8, commas")
        << "perfiles_utf8_comas.csv" << QByteArray("\"Nombre\",\"Carrera\",") << "";
    QTest::newRow("Windows-1252, semicolons")
        << "perfiles_windows1252_puntoycoma.csv" << QByteArray("\"Nombre\";\"Carrera\";") << "";
    QTest::newRow("UTF-16 LE, commas")
        << "perfiles_utf8_comas.csv" << QByteArray("\xFF\xFE\"\0N\0", 6) << "UTF-16 LE";
    QTest::newRow("UTF-16 BE, semicolons")
        << "perfiles_windows1252_puntoycoma.csv" << QByteArray("\xFE\xFF\0\"\0N", 6) << "UTF-16 BE";
    QTest::newRow("CR-only, commas")
        << "perfiles_utf8_comas.csv" << QByteArray("\"Nombre\",\"Carrera\",") << "CR";
    QTest::newRow("CR-only, Windows-1252, semicolons")
        << "perfiles_windows1252_puntoycoma.csv" << QByteArray("\"Nombre\";\"Carrera\";") << "CR";
    QTest::newRow("UTF-16 LE, CR-only")
        << "perfiles_utf8_comas.csv" << QByteArray("\xFF\xFE\"\0N\0", 6) << "UTF-16 LE, CR";
}

void TestPerfilCsv::exportacionesDeHojaDeCalculo()
{
    QFETCH(QString, archivo);
    QFETCH(QByteArray, cabecera);
    QFETCH(QString, guardadoComo);

    QByteArray exportado = leerArchivo(QStringLiteral(KERIMBA_DATOS_PRUEBA "/") + archivo);
    if (guardadoComo.endsWith(u"CR")) {
        // Line ends are ASCII in both encodings.
        QVERIFY(exportado.contains('\n'));
        exportado.replace("\r\n", "\r");
        exportado.replace('\n', '\r');
    }
    if (guardadoComo.startsWith(u"UTF-16")) {
        exportado = utf16ConMarca(decodificarArchivoPerfiles(exportado),
            guardadoComo.startsWith(u"UTF-16 LE") ? QStringConverter::Utf16LE
                                                  : QStringConverter::Utf16BE);
    }
    QVERIFY(exportado.startsWith(cabecera));
    const QList<FilaPerfil> filas = ::leerPerfiles(exportado);
    const QList<FilaPerfil> muestra = ::leerPerfiles(leerArchivo(QStringLiteral(KERIMBA_MUESTRA)));
    QCOMPARE(muestra.size(), 10);
    QCOMPARE(filas.size(), muestra.size());
    for (int i = 0; i < filas.size(); ++i) {
        QCOMPARE(filas[i].nombre, muestra[i].nombre);
        QCOMPARE(filas[i].carrera, muestra[i].carrera);
        QCOMPARE(filas[i].edad, muestra[i].edad);
        QCOMPARE(filas[i].dioLike, muestra[i].dioLike);
        QCOMPARE(filas[i].intereses, muestra[i].intereses);
        QCOMPARE(filas[i].imagen, muestra[i].imagen);
    }
}

void TestPerfilCsv::valoresDeHojaDeCalculo_data()
{
    QTest::addColumn<QString>("celda");
    QTest::addColumn<QString>("dioLike"); // "sí", "no", or "" when it cannot be read
    QTest::addColumn<int>("edad"); // -1 when it cannot be read

    QTest::newRow("1") << "1"
                       << "sí" << 1;
    QTest::newRow("0") << "0"
                       << "no" << 0;
    QTest::newRow("1.0") << "1.0"
                         << "sí" << 1;
    QTest::newRow("1,00") << "1,00"
                          << "sí" << 1;
    QTest::newRow("0.00") << "0.00"
                          << "no" << 0;
    QTest::newRow("blanks around") << " 1,0 "
                                   << "sí" << 1;
    QTest::newRow("TRUE") << "TRUE"
                          << "sí" << -1;
    QTest::newRow("true") << "true"
                          << "sí" << -1;
    QTest::newRow("VERDADERO") << "VERDADERO"
                               << "sí" << -1;
    QTest::newRow("Sí") << "Sí"
                        << "sí" << -1;
    QTest::newRow("SÍ") << "SÍ"
                        << "sí" << -1;
    QTest::newRow("si") << "si"
                        << "sí" << -1;
    QTest::newRow("x") << "x"
                       << "sí" << -1;
    QTest::newRow("FALSE") << "FALSE"
                           << "no" << -1;
    QTest::newRow("Falso") << "Falso"
                           << "no" << -1;
    QTest::newRow("NO") << "NO"
                        << "no" << -1;
    QTest::newRow("empty") << ""
                           << "no" << 0;
    QTest::newRow("23") << "23"
                        << "" << 23;
    QTest::newRow("23.0") << "23.0"
                          << "" << 23;
    QTest::newRow("23,00") << "23,00"
                           << "" << 23;
    QTest::newRow("-5") << "-5"
                        << "" << -5;
    QTest::newRow("20,5") << "20,5"
                          << "" << -1;
    QTest::newRow("23.") << "23."
                         << "" << -1;
    QTest::newRow("1.5") << "1.5"
                         << "" << -1;
    QTest::newRow("2") << "2"
                       << "" << 2;
    QTest::newRow("01") << "01"
                        << "" << 1;
    QTest::newRow("1,0,0") << "1,0,0"
                           << "" << -1;
    QTest::newRow("veinte") << "veinte"
                            << "" << -1;
    QTest::newRow("1e1") << "1e1"
                         << "" << -1;
    QTest::newRow("quizá") << "quizá"
                           << "" << -1;
}

void TestPerfilCsv::valoresDeHojaDeCalculo()
{
    QFETCH(QString, celda);
    QFETCH(QString, dioLike);
    QFETCH(int, edad);
    const std::optional<bool> leido = leerDioLike(celda);
    QCOMPARE(leido.has_value(), !dioLike.isEmpty());
    if (leido)
        QCOMPARE(*leido, dioLike == u"sí");
    const std::optional<int> anos = leerEdad(celda);
    QCOMPARE(anos.has_value(), edad != -1);
    if (anos)
        QCOMPARE(*anos, edad);
}

void TestPerfilCsv::filasOmitidas_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QStringList>("omitidas"); // line: why
    QTest::addColumn<int>("filas");

    QTest::newRow("every reason, with their lines")
        << QByteArray("h\n,,,,,\nAna,Med\n\nEva,Der,veinte,0,x,i\n"
                      "Luz,Arq,20,quizá,x,i\n\"Sol\nMar\",B,1,1,x,i\n,,\nPaz,C,20,0,x,i\n")
        << QStringList { "2: vacía", "3: columnas", "5: Edad «veinte»", "6: DioLike «quizá»",
               "9: vacía" }
        << 2;
    QTest::newRow("an unquoted separator in a cell")
        << QByteArray("Nombre;Carrera;Edad;DioLike;Intereses;Imagen\n"
                      "Ana;Med;21;1;Piano;Yoga;Cine;a.jpg\n")
        << QStringList { "2: columnas, ¿separador sin comillas?" } << 0;
    QTest::newRow("a cell over two lines counts both")
        << QByteArray("h\r\n\"a\r\nb\",x\r\nAna,Med\r\n")
        << QStringList { "2: columnas", "4: columnas" } << 0;
}

void TestPerfilCsv::filasOmitidas()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QStringList, omitidas);
    const LecturaPerfiles lectura = leerPerfilesConRecuento(contenido);
    QStringList vistas;
    for (const FilaOmitida &omitida : lectura.omitidas) {
        QString texto = QString::number(omitida.linea) + QStringLiteral(": ");
        if (omitida.motivo == MotivoOmision::Vacia)
            texto += QStringLiteral("vacía");
        else if (omitida.motivo == MotivoOmision::Columnas)
            texto += QStringLiteral("columnas")
                + (omitida.separadorSinComillas ? QStringLiteral(", ¿separador sin comillas?")
                                                : QString());
        else
            texto += QStringLiteral("%1 «%2»").arg(omitida.columna, omitida.valor);
        vistas << texto;
    }
    QCOMPARE(vistas, omitidas);
    QTEST(int(lectura.filas.size()), "filas");
}

void TestPerfilCsv::aviso_data()
{
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QString>("aviso"); // %1 the file

    const QByteArray buena = "Ana,Med,21,1,x,a.jpg\n";
    QTest::newRow("all fine") << QByteArray("h\n" + buena) << "";
    QTest::newRow("empty rows alone are not told") << QByteArray("h\n,,,,,\n" + buena) << "";
    QTest::newRow("no line with six columns")
        << QByteArray("h\nAna,Med\n")
        << "El archivo %1 no tiene ninguna línea con las seis columnas (Nombre, Carrera, Edad, "
           "DioLike, Intereses, Imagen).";
    QTest::newRow("one of each")
        << QByteArray("h\n" + buena + "Eva,Der\n,,,,,\nLuz,Arq,20,quizá,x,i\n")
        << "Del archivo %1 no se cargaron 3 filas:\n"
           "• 1 con un número de columnas distinto de seis (línea 3).\n"
           "• 1 con un valor que no se puede leer (línea 5: DioLike «quizá»).\n"
           "• 1 vacía (línea 4).\n"
           "Se cargaron 1 perfil.";
    QByteArray muchas = "Nombre;Carrera;Edad;DioLike;Intereses;Imagen\nAna;Med;21;1;x;a.jpg\n";
    for (int i = 0; i < 7; ++i)
        muchas += "Eva;Der;1;1;Cine;Yoga;b.jpg\n";
    QTest::newRow("the first five lines, and the hint")
        << muchas
        << "Del archivo %1 no se cargaron 7 filas:\n"
           "• 7 con un número de columnas distinto de seis (líneas 3, 4, 5, 6, 7…). "
           "¿Celdas con ';' sin comillas?\n"
           "Se cargaron 1 perfil.";
    QTest::newRow("the hint even when nothing loads")
        << QByteArray("Nombre;Carrera;Edad;DioLike;Intereses;Imagen\n"
                      "Ana;Med;21;1;Piano;Yoga;Cine;a.jpg\n")
        << "Del archivo %1 no se cargaron 1 fila:\n"
           "• 1 con un número de columnas distinto de seis (línea 2). "
           "¿Celdas con ';' sin comillas?\n"
           "No quedó ningún perfil que mostrar.";
    QTest::newRow("a spreadsheet saved under a CSV's name")
        << bytesDe("PK\x03\x04\x14\0\0\x08\0\0\xad\x0c\x9a\x5d\x85\x6c\x39\x8a\x2e\0\0\0\x2e\0\0"
                   "\0\x08\0\0\0mimetypeapplication/vnd.oasis.opendocument.spreadsheetPK")
        << "El archivo %1 no es un archivo de texto: parece una hoja de cálculo .ods: "
           "expórtala como CSV.";
    QTest::newRow("a picture renamed")
        << bytesDe("\x89PNG\r\n\x1A\n\0\0\0\rIHDR")
        << "El archivo %1 no es un archivo de texto: parece una imagen PNG, no un archivo de "
           "perfiles CSV.";
}

void TestPerfilCsv::aviso()
{
    QFETCH(QByteArray, contenido);
    QFETCH(QString, aviso);
    const QString ruta = QStringLiteral("/datos/usuarios.csv");
    const LecturaPerfiles lectura = leerPerfilesConRecuento(contenido);
    QCOMPARE(avisoDeLectura(lectura, ruta), aviso.isEmpty() ? QString() : aviso.arg(ruta));
    if (!lectura.noEsTexto.isEmpty())
        QVERIFY(lectura.filas.isEmpty());
}

void TestPerfilCsv::hojasExportadas_data()
{
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QStringList>("omitidas"); // their lines
    QTest::addColumn<QString>("noEsTexto");

    // hoja.fods exported by LibreOffice Calc and gnumeric, as scripts/hojas-de-prueba does.
    const QStringList vacia { "6" };
    QTest::newRow("Calc, UTF-8, commas") << "hoja_calc_utf8_comas.csv" << vacia << "";
    QTest::newRow("Calc, Windows-1252, semicolons")
        << "hoja_calc_windows1252_puntoycoma.csv" << vacia << "";
    QTest::newRow("Calc, UTF-8, tabs") << "hoja_calc_utf8_tabuladores.csv" << vacia << "";
    QTest::newRow("Calc, UTF-16, tabs") << "hoja_calc_utf16_tabuladores.csv" << vacia << "";
    QTest::newRow("Calc, UTF-16, commas") << "hoja_calc_utf16_comas.csv" << vacia << "";
    QTest::newRow("gnumeric, semicolons, every cell quoted")
        << "hoja_gnumeric_puntoycoma_comillas.csv" << vacia << "";
    QTest::newRow("gnumeric, semicolons, cells with ';' left unquoted")
        << "hoja_gnumeric_puntoycoma.csv" << QStringList { "2", "4", "5", "6", "8", "10" } << "";
    QTest::newRow("UTF-8 with one Windows-1252 line")
        << "hoja_utf8_con_una_linea_windows1252.csv" << vacia << "";
    QTest::newRow(".ods renamed") << "hoja_ods_renombrada.csv" << QStringList()
                                  << "una hoja de cálculo .ods";
    QTest::newRow(".xlsx renamed")
        << "hoja_xlsx_renombrada.csv" << QStringList() << "una hoja de cálculo .xlsx";
    QTest::newRow(".fods renamed") << "hoja.fods" << QStringList() << "una hoja de cálculo .fods";
}

void TestPerfilCsv::hojasExportadas()
{
    QFETCH(QString, archivo);
    QFETCH(QStringList, omitidas);

    // The sheet as typed: name, age, liked, interests.
    struct Esperada
    {
        const char *nombre;
        int edad;
        bool dioLike;
        int intereses;
    };
    const QList<Esperada> hoja { { "Lucía Fernández", 22, false, 3 },
        { "Mateo Rojas", 21, false, 1 }, { "Valentina Castro", 23, true, 3 },
        { "Camila Herrera", 20, true, 3 }, { "Sofía Morales", 24, false, 1 },
        { "Diego Vega", 22, true, 3 }, { "Sebastián Navarro", 21, false, 1 },
        { "Isabella Aguilar", 20, true, 3 }, { "Tomás Salazar", 23, false, 1 },
        { "Martina Paredes", 22, true, 3 } };

    const LecturaPerfiles lectura
        = leerPerfilesConRecuento(leerArchivo(QStringLiteral(KERIMBA_DATOS_PRUEBA "/") + archivo));
    QTEST(lectura.noEsTexto, "noEsTexto");
    QStringList lineas;
    for (const FilaOmitida &omitida : lectura.omitidas)
        lineas << QString::number(omitida.linea);
    QCOMPARE(lineas, omitidas);
    if (!lectura.noEsTexto.isEmpty())
        return;

    // Every row not skipped is the row of the sheet, with its photo.
    QCOMPARE(lectura.filas.size() + omitidas.size(), hoja.size() + 1);
    for (const FilaPerfil &fila : lectura.filas) {
        const auto esta = std::find_if(hoja.begin(), hoja.end(),
            [&](const Esperada &e) { return fila.nombre == QString::fromUtf8(e.nombre); });
        QVERIFY2(esta != hoja.end(), qPrintable(fila.nombre));
        QCOMPARE(fila.edad, esta->edad);
        QCOMPARE(fila.dioLike, esta->dioLike);
        QCOMPARE(fila.intereses.size(), esta->intereses);
        QCOMPARE(
            fila.imagen, QStringLiteral(":/imagenes/usuario%1.jpg").arg(esta - hoja.begin() + 1));
    }
    if (omitidas == QStringList { "6" }) {
        QCOMPARE(lectura.filas.size(), hoja.size());
        QCOMPARE(lectura.filas[0].intereses,
            (QStringList { "Programación", "Videojuegos", "Robótica" }));
        QCOMPARE(avisoDeLectura(lectura, archivo), QString());
    }
}

void TestPerfilCsv::primerasFilas_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QByteArray utf8 = cabeceraPerfiles + "\n";
    for (int i = 0; i < 40; ++i)
        utf8 += "Estudiante " + QByteArray::number(i) + ",Carrera,20,0,\"a;b\",\n";
    QTest::newRow("plain rows") << utf8;
    QTest::newRow("Windows-1252 and CR LF") << QByteArray(utf8)
                                                   .replace("Carrera",
                                                       "Ingenier\xED"
                                                       "a")
                                                   .replace("\n", "\r\n");
    QTest::newRow("UTF-16 behind its mark") << QByteArray("\xFF\xFE")
            + QByteArray(
                reinterpret_cast<const char *>(QString::fromUtf8(utf8).utf16()), utf8.size() * 2);
    QTest::newRow("CR-only line ends") << QByteArray(utf8).replace('\n', '\r');
    // A quoted cell holding line ends and skipped rows take lines that give no row.
    QByteArray largas = cabeceraPerfiles + "\n";
    for (int i = 0; i < 40; ++i) {
        largas += i % 3 == 0 ? "Malo " + QByteArray::number(i) + ",x\n\n"
                             : "Con " + QByteArray::number(i) + ",C,20,0,\"a\n\nb\n\nc\",\n";
    }
    QTest::newRow("cells over lines, skipped rows") << largas;
}

// Stopped at a number of rows, the reading gives the whole reading's first rows, and says
// whether it stopped before the end.
void TestPerfilCsv::primerasFilas()
{
    QFETCH(QByteArray, bytes);
    const LecturaPerfiles entera = leerPerfilesConRecuento(bytes);
    QVERIFY(entera.completa);
    QVERIFY(entera.filas.size() > 20);
    auto nombres = [](const QList<FilaPerfil> &filas) {
        QStringList lista;
        for (const FilaPerfil &fila : filas)
            lista << fila.nombre + u'|' + fila.carrera + u'|' + fila.intereses.join(u';');
        return lista;
    };
    for (const qsizetype maximo : { qsizetype(1), qsizetype(7), entera.filas.size() - 1,
             entera.filas.size(), entera.filas.size() + 5 }) {
        const LecturaPerfiles primeras = leerPerfilesConRecuento(bytes, existeArchivo, maximo);
        QCOMPARE(nombres(primeras.filas),
            nombres(entera.filas.first(qMin(maximo, entera.filas.size()))));
        QCOMPARE(primeras.separador, entera.separador);
        if (maximo < entera.filas.size())
            QVERIFY(!primeras.completa);
        if (maximo > entera.filas.size())
            QVERIFY(primeras.completa);
        if (primeras.completa)
            QCOMPARE(primeras.lineasDeDatos, entera.lineasDeDatos);
    }
}

QTEST_GUILESS_MAIN(TestPerfilCsv)
#include "tst_perfilcsv.moc"
