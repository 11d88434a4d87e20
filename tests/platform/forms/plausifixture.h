/*
 * Construction reads the form set from the resources, installs it globally, hooks the record
 * lookup to it, fills a new case and builds the tree from both. Destruction clears these global
 * settings and deletes every case, so two fixtures must not overlap. After changing entries with
 * set, a test calls rebuildTree to bring the tree in line with the case.
 */
#pragma once
// The shipped form set installed, its navigation tree built, and an active
// case with a few entries that the shipped checks find fault with.
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/forms/formschema.h>
#include <platform/gui/kxnaviview.h>
#include <platform/resources/resourcemodule.h>

struct PlausiFixture {
    kxNaviTree_ tree;
    // Not valid after kx_deleteAllSteuerPtr, which the destructor calls.
    Steuer* steuer = nullptr;

    PlausiFixture()
    {
        QByteArray json;
        KLT::global::kx_loadDBResource(QStringLiteral("qmisc19"), QStringLiteral("QUON_FORMULARE"),
                                       QStringLiteral("XMLRES"), json);
        FormSchema::Result read = FormSchema::fromJson(json);
        if (!read.schema)
            qWarning("%s", qPrintable(read.error));
        // After a failed read this installs a null schema with only a warning; the hook and
        // rebuildTree therefore test instance() first.
        FormSchema::install(std::move(read.schema));
        kxFormSchemas::setRecordSchemaHook([](const QString& path) -> const kxRecordSchema* {
            return FormSchema::instance() ? FormSchema::instance()->recordFor(path) : nullptr;
        });
        steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        set(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname"), DatenTyp(QStringLiteral("Lina")));
        set(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Strasse"), DatenTyp(QStringLiteral("Ring")));
        set(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), QStringLiteral("ki1_Vorname"), DatenTyp(QStringLiteral("Paul")));
        set(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}"), QStringLiteral("ki1_Vorname"), DatenTyp(QStringLiteral("Ida")));
        set(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}"), QStringLiteral("ki1_Geburtsdatum"), DatenTyp(QStringLiteral("01.02.2015")));
        set(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn"), DatenTyp(1000));
        set(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), QStringLiteral("Lohnsteuer"), DatenTyp(5000));
        rebuildTree();
    }
    ~PlausiFixture()
    {
        // A tree that someone else has set since stays in place; only the pointer to this member
        // is withdrawn before it dies.
        if (kxNaviTree_::getTree() == &tree)
            kxNaviTree_::setTree(nullptr);
        kxFormSchemas::setRecordSchemaHook(nullptr);
        FormSchema::install(nullptr);
        kx_deleteAllSteuerPtr();
    }
    void set(const QString& record, const QString& field, const DatenTyp& value)
    {
        steuer->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
    }
    void rebuildTree()
    {
        // Cleared first, so that a second call does not add to the old nodes.
        tree.clear();
        if (FormSchema::instance())
            FormSchema::instance()->buildNaviTree(&tree, steuer);
        kxNaviTree_::setTree(&tree);
    }
};
