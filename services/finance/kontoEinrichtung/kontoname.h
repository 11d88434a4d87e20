#pragma once
// The account-name dialog "Kontonamen bearbeiten": one page (21576) on the
// record KontoName01_ with the account's number, bank and name.
#include "kontoeinrichtungdaten.h"

#include <platform/core/datenbase.h>
#include <platform/gui/zwindialog.h>
#include <platform/widgets/kltdialog.h>

#include <memory>

class KontoName01_ : public DatenBase
{
public:
    KontoName01_();
    QString getClassName() const override { return QStringLiteral("KontoName01_"); }
    DatenBase* newInstance() const override { return new KontoName01_; }
    int initVars();
    QString value(const QString& name) const;
    void setValue(const QString& name, const QString& value);
};

class KontoName01 : public zWinDialog
{
    Q_OBJECT
public:
    KontoName01(QWidget* parent, const zResId& resId);
    void initDialog();
    void deletedEditDatenPtr() { m_data = nullptr; }
    KontoName01_* record() const { return m_data; }
private:
    KontoName01_* m_data = nullptr;
};

class KontoNameDialog : public KLT::Dialog
{
    Q_OBJECT
public:
    KontoNameDialog(const ZelvantoAccount& account, QWidget* parent);
    ~KontoNameDialog() override;
    KontoName01* page() const { return m_page; }
private:
    KontoName01* m_page = nullptr;
    std::unique_ptr<DatenBase> m_record;
};
