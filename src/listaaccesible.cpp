// SPDX-License-Identifier: GPL-3.0-or-later
#include "listaaccesible.h"

#include <QAccessibleWidget>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {
// Held by the list as a child, so that the accessibility factory finds what opens a row.
class AccionDeEntradas : public QObject
{
public:
    AccionDeEntradas(QListWidget *lista, std::function<void(int)> abrir)
        : QObject(lista)
        , m_abrir(std::move(abrir))
    {
        setObjectName(QStringLiteral("accionDeEntradas"));
        lista->installEventFilter(this);
    }
    void abrir(int fila) const { m_abrir(fila); }
    // The one of `lista`, if it has one (without Q_OBJECT, findChild cannot tell it).
    static AccionDeEntradas *de(const QListWidget *lista)
    {
        return dynamic_cast<AccionDeEntradas *>(lista->findChild<QObject *>(
            QStringLiteral("accionDeEntradas"), Qt::FindDirectChildrenOnly));
    }

protected:
    // The list tells its chosen entry only as it changes; coming into the list, the focus is
    // on that entry too, which a screen reader then says. Told after the list's own focus,
    // as a screen reader keeps only the last of two focus events that come together.
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() != QEvent::FocusIn)
            return false;
        QTimer::singleShot(0, objeto, [lista = static_cast<QListWidget *>(objeto)] {
            if (!lista->hasFocus() || lista->currentRow() < 0)
                return;
            QAccessibleEvent foco(lista, QAccessible::Focus);
            foco.setChild(lista->currentRow());
            QAccessible::updateAccessibility(&foco);
        });
        return false;
    }

private:
    std::function<void(int)> m_abrir;
};

// One entry of the list; it has no object of its own, as Qt's entries have none.
class EntradaAccesible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    EntradaAccesible(QListWidget *lista, int fila)
        : m_lista(lista)
        , m_fila(fila)
    { }

    bool isValid() const override { return m_lista && m_fila < m_lista->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_lista ? m_lista->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_lista.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text tipo) const override
    {
        if (!isValid() || tipo != QAccessible::Name)
            return {};
        return m_lista->item(m_fila)->text();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect zona = m_lista->visualItemRect(m_lista->item(m_fila));
        return QRect(m_lista->viewport()->mapToGlobal(zona.topLeft()), zona.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State estado;
        if (!isValid()) {
            estado.invalid = true;
            return estado;
        }
        estado.focusable = true;
        estado.selectable = true;
        estado.selected = m_lista->item(m_fila)->isSelected();
        estado.focused = m_lista->hasFocus() && m_lista->currentRow() == m_fila;
        estado.invisible = !m_lista->isVisible();
        return estado;
    }
    void *interface_cast(QAccessible::InterfaceType tipo) override
    {
        return tipo == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    QStringList keyBindingsForAction(const QString &accion) const override
    {
        return accion == pressAction() ? QStringList { QStringLiteral("Return") } : QStringList();
    }
    // Later, from the event loop: opening closes the list, and this entry with it.
    void doAction(const QString &accion) override
    {
        if (accion != pressAction() || !isValid())
            return;
        const int fila = m_fila;
        QTimer::singleShot(0, m_lista.data(), [lista = m_lista, fila] {
            if (AccionDeEntradas *accionDeEntradas = lista ? AccionDeEntradas::de(lista) : nullptr)
                accionDeEntradas->abrir(fila);
        });
    }

private:
    QPointer<QListWidget> m_lista;
    int m_fila;
};

// The list with those entries as its children, each made once and kept as long as the
// list's interface, which Qt deletes with the list.
class ListaAccesible : public QAccessibleWidget
{
public:
    explicit ListaAccesible(QListWidget *lista)
        : QAccessibleWidget(lista, QAccessible::List)
    { }
    ~ListaAccesible() override
    {
        for (const QAccessible::Id id : std::as_const(m_entradas)) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return lista()->count(); }
    QAccessibleInterface *child(int indice) const override
    {
        if (indice < 0 || indice >= childCount())
            return nullptr;
        if (m_entradas.size() <= indice)
            m_entradas.resize(indice + 1, 0);
        if (!m_entradas.at(indice)) {
            m_entradas[indice]
                = QAccessible::registerAccessibleInterface(new EntradaAccesible(lista(), indice));
        }
        return QAccessible::accessibleInterface(m_entradas.at(indice));
    }
    int indexOfChild(const QAccessibleInterface *hijo) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (child(i) == hijo)
                return i;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint punto = lista()->viewport()->mapFromGlobal(QPoint(x, y));
        QListWidgetItem *item = lista()->itemAt(punto);
        return item ? child(lista()->row(item)) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        return lista()->hasFocus() && lista()->currentRow() >= 0 ? child(lista()->currentRow())
                                                                 : nullptr;
    }

private:
    QListWidget *lista() const { return static_cast<QListWidget *>(widget()); }

    mutable QList<QAccessible::Id> m_entradas;
};

QAccessibleInterface *interfazDeLista(const QString &, QObject *objeto)
{
    auto *lista = qobject_cast<QListWidget *>(objeto);
    if (lista && AccionDeEntradas::de(lista))
        return new ListaAccesible(lista);
    return nullptr;
}
}

void abrirEntradasConSuAccion(QListWidget *lista, std::function<void(int)> abrir)
{
    static const bool instalada = [] {
        QAccessible::installFactory(interfazDeLista);
        return true;
    }();
    Q_UNUSED(instalada);
    new AccionDeEntradas(lista, std::move(abrir));
    // An interface Qt made for the list before it had its action gives way to ours.
    QAccessibleInterface *interfaz = QAccessible::queryAccessibleInterface(lista);
    if (interfaz && !dynamic_cast<ListaAccesible *>(interfaz)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(interfaz));
        QAccessible::queryAccessibleInterface(lista);
    }
}
