#pragma once

#include "ConnectionBar.h"
#include "OnOffSwitch.h"
#include "WaitForRun.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QToolButton>

// The connection bar as a user meets it, for the window's tests: the
// server, the database and the sign-in typed or chosen, Connect and
// Database Information pressed, and what the fields and their lists show.
class ConnectionPage {
public:
    explicit ConnectionPage(ConnectionBar* part) : m_part(part) {}

    // What the fields are given, as typed or chosen from their lists.
    void setServer(const QString& server) const { m_part->eServer->setEditText(server); }
    void setDatabase(const QString& database) const { m_part->eDB->setEditText(database); }
    void setUser(const QString& user) const { m_part->eUser->setText(user); }
    void setPassword(const QString& password) const { m_part->ePwd->setText(password); }
    void setOSAuthentication(bool on) const { m_part->cbxOSAuth->setChecked(on); }

    // The Server field emptied and typed into key by key, with the focus
    // in it; a Tab then leaves it.
    void typeServer(const QString& text) const {
        m_part->eServer->setFocus();
        m_part->eServer->clearEditText();
        QTest::keyClicks(m_part->eServer->lineEdit(), text);
    }
    void tabFromServer() const { QTest::keyClick(m_part->eServer->lineEdit(), Qt::Key_Tab); }
    // The Database field left (by Tab or a click elsewhere): its editing is over.
    void leaveDatabase() const { emit m_part->eDB->lineEdit()->editingFinished(); }
    // A double-click in the Database field, which browses for a snapshot.
    void doubleClickDatabase() const {
        QTest::mouseDClick(m_part->eDB->lineEdit(), Qt::LeftButton);
    }

    // Presses Connect; returns once the tree's read has ended, however it ends.
    void connect() const {
        m_part->bConnect->click();
        waitForRunIn(m_part->bConnect);
    }
    // Database Information; returns once its read has ended.
    void askDatabaseInformation() const {
        m_part->bDBInfo->click();
        waitForRunIn(m_part->bDBInfo);
    }

    // What the fields show, and what their lists offer.
    QString server() const { return m_part->eServer->currentText(); }
    QString database() const { return m_part->eDB->currentText(); }
    QString user() const { return m_part->eUser->text(); }
    bool osAuthentication() const { return m_part->cbxOSAuth->isChecked(); }
    QStringList servers() const { return entries(m_part->eServer); }
    QStringList databases() const { return entries(m_part->eDB); }

    // The controls themselves, for what only they tell: whether Connect
    // can be pressed and where it is, the Server field's completion.
    QPushButton* connectButton() const { return m_part->bConnect; }
    QComboBox* serverBox() const { return m_part->eServer; }

private:
    static QStringList entries(const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    ConnectionBar* m_part;
};
