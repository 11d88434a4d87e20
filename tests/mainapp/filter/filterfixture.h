#pragma once
// A case in the active slot with the shipped form set and a navigation tree:
// either the form set's own, or one top-level node per theme of the form set.
#include <mainapp/modes/modedecisions.h>
#include <platform/core/datenbase.h>
#include <platform/core/kxformfield.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/forms/formschema.h>
#include <platform/gui/kxnaviview.h>
#include <platform/resources/resourcemodule.h>

struct FilterFixture {
    kxNaviTree_ tree;
    Steuer* steuer = nullptr;

    explicit FilterFixture(bool everyTheme = true)
    {
        QByteArray json;
        KLT::global::kx_loadDBResource(QStringLiteral("qmisc19"), QStringLiteral("QUON_FORMULARE"),
                                       QStringLiteral("XMLRES"), json);
        FormSchema::install(FormSchema::fromJson(json).schema);
        kxFormSchemas::setRecordSchemaHook([](const QString& path) -> const kxRecordSchema* {
            return FormSchema::instance() ? FormSchema::instance()->recordFor(path) : nullptr;
        });
        KLT::Project::setAvailibleModi(0xFFFFFFFF);
        KLT::Project::setCurrentModi(1);
        kxTaxFilters::reset();
        steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        if (everyTheme) {
            int id = 1;
            for (const FormTheme& t : FormSchema::instance()->themes()) {
                kxNaviNode n;
                n.id = id++;
                n.path = t.key + QStringLiteral("[M]");
                n.title = t.title;
                n.theme = t.key;
                tree.addNode(n);
            }
        } else {
            FormSchema::instance()->buildNaviTree(&tree, steuer);
        }
        kx_setNaviTree(&tree);
    }
    ~FilterFixture()
    {
        kx_setNaviTree(nullptr);
        kx_deleteAllSteuerPtr();
        kxTaxFilters::reset();
        kxFormPaths::reset();
        kxFormSchemas::setRecordSchemaHook(nullptr);
        FormSchema::install(nullptr);
        KLT::Project::reset();
    }
    void fill(const QString& path, const QString& field, const DatenTyp& value)
    {
        steuer->getVar(field, path, true)->setValue(value);
    }
};
