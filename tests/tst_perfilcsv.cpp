#include "perfilcsv.h"

#include "apoyo.h"

#include <QtTest>

class TestPerfilCsv : public QObject
{
    Q_OBJECT

private slots:
    void dividirCampos_data();
    void dividirCampos();
    void leerPerfiles_data();
    void leerPerfiles();
    void archivoDeMuestra();
};

void TestPerfilCsv::dividirCampos_data()
{
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QStringList>("campos");

    QTest::newRow("plain") << "a,b,c" << QStringList{"a", "b", "c"};
    QTest::newRow("empty fields kept") << ",a,," << QStringList{"", "a", "", ""};
    QTest::newRow("empty line") << "" << QStringList{""};
    QTest::newRow("comma inside quotes") << "a,\"b, c\",d" << QStringList{"a", "b, c", "d"};
    QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\",x" << QStringList{"say \"hi\"", "x"};
    QTest::newRow("empty quoted field") << "\"\",x" << QStringList{"", "x"};
    QTest::newRow("quote inside unquoted field stays") << "a \"b\" c,d"
                                                        << QStringList{"a \"b\" c", "d"};
    QTest::newRow("text after closing quote") << "\"ab\"cd,e" << QStringList{"abcd", "e"};
    QTest::newRow("unclosed quote runs to the end") << "a,\"b,c" << QStringList{"a", "b,c"};
    QTest::newRow("blank before quote is unquoted") << "a, \"b,c\"" << QStringList{"a", " \"b", "c\""};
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

    const QByteArray cabecera = "Nombre,Carrera,Edad,DioLike,Intereses,Imagen\r\n";
    auto fila = [&](const char *nombre, const QByteArray &datos) -> QTestData & {
        return QTest::newRow(nombre) << (cabecera + datos);
    };

    QTest::newRow("empty file") << QByteArray() << 0 << "" << "" << 0 << false << QStringList()
                                << "";
    QTest::newRow("header only") << cabecera << 0 << "" << "" << 0 << false << QStringList()
                                 << "";
    QTest::newRow("first line is always the header")
            << QByteArray("Ana Ruiz,Medicina,21,1,\"Piano\",a.jpg\nEva Sol,Derecho,22,0,\"Cine\",b.jpg\n")
            << 1 << "Eva Sol" << "Derecho" << 22 << false << QStringList{"Cine"} << "b.jpg";
    fila("sample row", "Ana Ruiz,Medicina,21,1,\"Piano;Yoga;Cine\",:/imagenes/usuario2.jpg\r\n")
            << 1 << "Ana Ruiz" << "Medicina" << 21 << true << QStringList{"Piano", "Yoga", "Cine"}
            << ":/imagenes/usuario2.jpg";
    fila("LF line ends, no final line end", "Ana,Med,21,1,\"Piano\",x.jpg")
            << 1 << "Ana" << "Med" << 21 << true << QStringList{"Piano"} << "x.jpg";
    fila("five fields are skipped", "Ana,Med,21,1,\"Piano\"\r\nEva,Der,22,0,\"Cine\",b.jpg\r\n")
            << 1 << "Eva" << "Der" << 22 << false << QStringList{"Cine"} << "b.jpg";
    fila("seven fields load from the first six", "Ana,Med,21,1,\"Piano\",a.jpg,extra\r\n")
            << 1 << "Ana" << "Med" << 21 << true << QStringList{"Piano"} << "a.jpg";
    fila("empty lines are skipped", "\r\n\r\nAna,Med,21,1,x,a.jpg\r\n\r\n")
            << 1 << "Ana" << "Med" << 21 << true << QStringList{"x"} << "a.jpg";
    fila("blanks trimmed", "  Ana Ruiz , Medicina ,21, 1 ,x,  a.jpg  \r\n")
            << 1 << "Ana Ruiz" << "Medicina" << 21 << true << QStringList{"x"} << "a.jpg";
    fila("edad with blanks", "A,B, 21 ,0,x,i\r\n") << 1 << "A" << "B" << 21 << false
                                                   << QStringList{"x"} << "i";
    fila("edad negative", "A,B,-5,0,x,i\r\n") << 1 << "A" << "B" << -5 << false
                                              << QStringList{"x"} << "i";
    fila("edad not a number", "A,B,veinte,0,x,i\r\n") << 1 << "A" << "B" << 0 << false
                                                      << QStringList{"x"} << "i";
    fila("edad empty", "A,B,,0,x,i\r\n") << 1 << "A" << "B" << 0 << false << QStringList{"x"}
                                         << "i";
    fila("edad beyond 32 bits", "A,B,2147483648,0,x,i\r\n") << 1 << "A" << "B" << 0 << false
                                                            << QStringList{"x"} << "i";
    fila("edad at the 32-bit limit", "A,B,2147483647,0,x,i\r\n")
            << 1 << "A" << "B" << 2147483647 << false << QStringList{"x"} << "i";
    fila("dioLike leading zero is false", "A,B,1,01,x,i\r\n") << 1 << "A" << "B" << 1 << false
                                                              << QStringList{"x"} << "i";
    fila("dioLike other text is false", "A,B,1,si,x,i\r\n") << 1 << "A" << "B" << 1 << false
                                                            << QStringList{"x"} << "i";
    fila("empty imagen", "A,B,1,1,x,   \r\n") << 1 << "A" << "B" << 1 << true
                                              << QStringList{"x"} << "";
    fila("empty intereses keep one empty entry", "A,B,1,1,,i\r\n")
            << 1 << "A" << "B" << 1 << true << QStringList{""} << "i";
    fila("empty pieces of intereses kept", "A,B,1,1,\"a;;b;\",i\r\n")
            << 1 << "A" << "B" << 1 << true << QStringList{"a", "", "b", ""} << "i";
    fila("blanks inside the quotes trimmed", "A,B,1,1,\" a ; b \",i\r\n")
            << 1 << "A" << "B" << 1 << true << QStringList{"a", "b"} << "i";
    fila("comma inside quoted intereses", "Ana Ruiz,Medicina,21,1,\"Piano, Yoga;Cine\",:/imagenes/usuario2.jpg\r\n")
            << 1 << "Ana Ruiz" << "Medicina" << 21 << true << QStringList{"Piano, Yoga", "Cine"}
            << ":/imagenes/usuario2.jpg";
    fila("every quote leaves intereses", "A,B,1,1,\"el \"\"mejor\"\" cine\",i\r\n")
            << 1 << "A" << "B" << 1 << true << QStringList{"el mejor cine"} << "i";
    fila("unquoted intereses lose their quotes", "A,B,1,1,a\"b;c,i\r\n")
            << 1 << "A" << "B" << 1 << true << QStringList{"ab", "c"} << "i";
    fila("quote inside unquoted fields stays", "Ana \"la\" Ruiz,B\"x,1,1,y,fo\"to.jpg\r\n")
            << 1 << "Ana \"la\" Ruiz" << "B\"x" << 1 << true << QStringList{"y"} << "fo\"to.jpg";
    fila("quoted name with a comma", "\"Ruiz, Ana\",B,1,0,y,i\r\n")
            << 1 << "Ruiz, Ana" << "B" << 1 << false << QStringList{"y"} << "i";
    QTest::newRow("byte-order mark skipped")
            << QByteArray("\xEF\xBB\xBFNombre\r\nJos\xC3\xA9,B,1,0,y,i\r\n") << 1 << "José" << "B"
            << 1 << false << QStringList{"y"} << "i";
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
    QVERIFY(muestra.startsWith("Nombre,Carrera,Edad,DioLike,Intereses,Imagen\r\n"));

    const QList<FilaPerfil> filas = ::leerPerfiles(muestra);
    QCOMPARE(filas.size(), 10);

    const QStringList carreras{"Ingeniería Informática", "Medicina", "Derecho", "Arquitectura",
                               "Ingeniería Civil", "Psicología", "Administración de Empresas",
                               "Diseño Gráfico", "Biología", "Comunicación Social"};
    const QList<int> edades{22, 21, 23, 20, 24, 22, 21, 20, 23, 22};
    const QList<bool> dioLike{false, false, true, true, false, true, false, true, false, true};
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
    QCOMPARE(filas[2].intereses, (QStringList{"Debate", "Literatura", "Historia"}));
    QCOMPARE(filas[9].intereses, (QStringList{"Periodismo", "Redes Sociales", "Baile"}));

    // The copy compiled into the program is the same file.
    QCOMPARE(leerArchivo(QStringLiteral(":/datos/usuarios.csv")), muestra);
}

QTEST_GUILESS_MAIN(TestPerfilCsv)
#include "tst_perfilcsv.moc"
