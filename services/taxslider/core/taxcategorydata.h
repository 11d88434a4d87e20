#pragma once
// The data behind one tax-slider row: the category list read against a
// private copy of the open case's tax computation, the current category, and
// what-if changes recomputed in that copy only.
#include "steuerschieberkategorien.h"

#include <platform/core/identifikator.h>

#include <QObject>

#include <memory>

class TSteuer;

namespace KLT {

class TaxCategoryData : public QObject
{
    Q_OBJECT
public:
    explicit TaxCategoryData(QObject* parent = nullptr);
    ~TaxCategoryData() override;

    // Replaces the private copy by a fresh copy of the case's computation
    // (computed anew first with recalc); no copy without an open case.
    void copyTaxObject(bool recalc);
    // The computation the categories are read from, by the assessment kind
    // of the case; null without a private copy.
    TSteuer* taxObject() const;
    SteuerSchieberKategorien* categories() const { return m_kategorien.get(); }
    SteuerSchieberKategorie* currentCategory() const { return m_current; }
    QString categoryName() const { return m_current ? m_current->name : QString(); }
    QString categoryPath() const { return m_path; }
    // The hint of the current category (also emitted with hint), empty when none.
    QString currentHint() const { return m_hint; }
    // Writes the current change into its delta variable and recomputes the copy.
    void recompute();
    // The hint of a category with a delta by its flags and thresholds; empty when none.
    static QString hintFor(const SteuerSchieberKategorie& category);
    // The platform released the computation: the copy goes.
    void releaseTaxObject();

public slots:
    void setCategory(const QString& path, BesitzerType owner);
    void valueChanged(double value);

signals:
    void textChanged(SteuerSchieberKategorie* category);
    void categoryChanged(SteuerSchieberKategorie* category);
    void setVisible(bool on);
    void setEnabled(bool on);
    void hint(const QString& text);

private:

    QString m_path;
    std::unique_ptr<SteuerSchieberKategorien> m_kategorien;
    SteuerSchieberKategorie* m_current = nullptr;
    std::unique_ptr<TSteuer> m_steuer;
    BesitzerType m_owner = BESITZER_STPFL;
    QString m_hint;
};

} // namespace KLT
