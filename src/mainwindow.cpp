#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "perfilcsv.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(rutaArchivoPerfiles(), parent)
{
}

MainWindow::MainWindow(const QString &rutaPerfiles, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    cargarUsuarios(rutaPerfiles);
    mostrarUsuarioActual();
    conectarBotones();
}

MainWindow::~MainWindow()
{
    delete ui;
}

QString MainWindow::rutaArchivoPerfiles()
{
#ifdef Q_OS_WIN
    const QChar separador = u'\\';
#else
    const QChar separador = u'/';
#endif
    return QCoreApplication::applicationDirPath() + separador + QStringLiteral("datos") + separador
            + QStringLiteral("usuarios.csv");
}

void MainWindow::cargarUsuarios(const QString &ruta)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("No se pudo abrir el archivo: ") + ruta);
        return;
    }
    const LecturaPerfiles lectura = leerArchivoPerfiles(archivo.readAll());
    archivo.close();
    // Rows skipped among good ones stay silent; a file that gave nothing at all is told.
    if (lectura.filas.isEmpty() && lectura.lineasDeDatos > 0) {
        QMessageBox::warning(this, QStringLiteral("Error"),
            QStringLiteral("El archivo ") + ruta
                + QStringLiteral(" no tiene ninguna línea con las seis "
                                 "columnas (Nombre, Carrera, Edad, DioLike, "
                                 "Intereses, Imagen)."));
    }

    usuarios.reserve(usuarios.size() + lectura.filas.size());
    for (const FilaPerfil &fila : lectura.filas) {
        Usuario usuario(fila.nombre, fila.carrera, fila.edad, fila.dioLike, fila.imagen);
        for (const QString &interes : fila.intereses)
            usuario.agregarInteres(interes);
        usuarios.append(usuario);
    }
}

void MainWindow::mostrarUsuarioActual()
{
    if (usuarios.isEmpty()) {
        mostrarSinPerfiles();
        return;
    }
    if (indiceActual >= usuarios.size()) {
        QMessageBox::information(this, QStringLiteral("Fin"),
                                 QStringLiteral("¡No hay más usuarios disponibles!"));
        indiceActual = 0;
    }

    const Usuario &usuario = usuarios.at(indiceActual);
    ui->labelNombre->setText(QStringLiteral("Nombre: ") + usuario.nombre());
    ui->labelCarrera->setText(QStringLiteral("Carrera: ") + usuario.carrera());
    ui->labelIntereses->setText(QStringLiteral("Intereses: ") + usuario.textoIntereses());

    const QPixmap foto = usuario.foto();
    if (!foto.isNull()) {
        ui->labelImagen->setPixmap(
                foto.scaled(ui->labelImagen->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        ui->labelImagen->setText(QStringLiteral("No hay imagen disponible"));
        ui->labelImagen->setAlignment(Qt::AlignCenter);
    }
}

// With no profile at all there is nothing to cycle through: no end-of-list box,
// and no button that could step to a profile that does not exist.
void MainWindow::mostrarSinPerfiles()
{
    indiceActual = 0;
    ui->labelImagen->setText(QStringLiteral("No hay perfiles disponibles"));
    ui->labelImagen->setAlignment(Qt::AlignCenter);
    ui->botonLike->setEnabled(false);
    ui->botonDislike->setEnabled(false);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    mostrarUsuarioActual();
}

void MainWindow::conectarBotones()
{
    connect(ui->botonLike, &QPushButton::clicked, this, &MainWindow::manejarLike);
    connect(ui->botonDislike, &QPushButton::clicked, this, &MainWindow::manejarDislike);
}

void MainWindow::manejarLike()
{
    if (indiceActual >= usuarios.size())
        return;
    ++indiceActual;
    mostrarUsuarioActual();
}

void MainWindow::manejarDislike()
{
    if (usuarios.isEmpty())
        return;
    ++indiceActual;
    mostrarUsuarioActual();
}
