/*
 * Feeds a static table of sample bookings to ZorvaneAutokategorization::doAutokategorization in
 * two ways and compares the category ids that come back with the expected ones. initTestCase()
 * loads the ids of categories.json into m_known, which the table check and the per-row test then
 * rely on. bookings() files each row alone and fails on a wrong sure row; rate() files the whole
 * table in one call and fails on the overall share. itemOf() and expectedOf() turn a row into
 * input and accepted answers for both. A last test writes an old rules.bin and checks that the
 * entry replaces it.
 */
#include <platform/resources/resourcemodule.h>
#include <services/finance/core/zorvaneautokategorization.h>
#include <tests/support/testmain.h>

#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

// The rule set we ship against a table of realistic bank bookings, written as
// they reach us from the banks (SEPA fields in the purpose, upper case,
// umlauts as "ä" or "AE"). Bookings may be misfiled now and then, so the table
// as a whole must be at least 95 % right; a misfiled row is reported. Rows that
// are marked "sure" are common bookings that must always land right.
namespace {

// Fields are filled by position in the table below, so a reordered or inserted field shifts the
// meaning of every row; five of the six are const char*, and the compiler would not notice two of
// them swapped. A field added at the end would be zero in rows that don't set it. The strings are
// literals, so the pointers stay valid for the whole run and a row can be held by reference.
struct Booking {
    // Has to be unique in the table: it becomes the data row's name in bookings_data(), which is
    // how a failure is traced back to its row and how a single row can be run from the command
    // line, as in bookings:dentist.
    const char* name;
    const char* person;
    // itemOf() splits at the separator, so '|' can't be part of the text itself. "EREF+
    // 123456789|SVWZ+ MIETE 08/2024 VERTRAGSNR 123456" becomes two lines, the reference and the
    // rent text.
    const char* purpose; // lines separated by '|'
    // German notation, dot for thousands and comma for cents, minus for money going out:
    // "-1.245,80" is a payment of one thousand two hundred and forty-five euros and eighty cents.
    // The sign carries meaning. "EST 2023 STNR 12/345/67890" at 1.204,00 expects the refund
    // category 1050256, while the arrears with the same tax number at -312,00 expect 2120256.
    const char* amount;
    // Has to be an id that m_known holds, written as plain digits without blanks around '|', since
    // the parts are compared as whole strings. There is no partial credit: the 2090000 of the
    // medical supply shop isn't met by 2090256, close as the numbers are.
    const char* expected; // category id; "a|b" when either answer is right
    // Decides what a wrong answer does in bookings(): true fails that row, false only logs it.
    // rate() doesn't look at this flag and counts both kinds alike, so a row marked false still
    // costs its share there.
    bool sure;
};

// Everyday spending may be recognised ("9000000") or not ("0"): either keeps
// it out of the tax return.
#define EVERYDAY "9000000|0"

// Many rows share a word or a party with another row and still belong in a different category, so
// a rule that is too broad shows up. JAHRESBEITRAG expects 2060768 for a bank's credit card,
// 2020000 for an insurer and everyday spending for a football club. The same nursery garden
// expects 2071024 for an invoice with hedge cutting and everyday spending for a card payment. When
// adding a row, look for such a neighbour, and keep the first row a salary with one single id:
// previousReleaseIsReplaced() uses table[0] by position.
const Booking table[] = {
    // Income
    {"salary", "ACME Maschinenbau GmbH", "EREF+ LOHN202405-00815|SVWZ+ LOHN / GEHALT 05/2024 PERS.NR. 00815",
     "3.412,55", "1010256", false},
    {"salary from a utility", "Stadtwerke Musterstadt GmbH", "GEHALT MAI 2024", "2.987,10", "1010256", false},
    {"salary called Entgelt", "Klinikum Musterstadt gGmbH", "ENTGELT 08/2024 PERS.-NR. 12345", "3.105,40", "1010256",
     true},
    {"civil servant's pay", "Landesamt fuer Besoldung und Versorgung NRW", "BEZUEGE 06/2024 PERSNR 1234567",
     "2.890,00", "1010256", false},
    {"holiday pay", "ACME Maschinenbau GmbH", "SVWZ+ URLAUBSGELD 2024 PERS.NR. 00815", "1.250,00", "1010512", false},
    {"annual bonus", "Muster Logistik GmbH & Co. KG", "Jahressonderzahlung 2024", "2.100,00", "1010512", false},
    {"statutory pension", "Deutsche Rentenversicherung Bund", "RV-RENTE 07/24 12 150355 M 123", "1.487,33",
     "1020256", false},
    {"pension paid by the pension service", "Deutsche Post AG Renten Service", "RV RENTE 08.24 65 010150 S 512",
     "1.102,18", "1020256", false},
    {"civil servant's pension", "Landesamt fuer Besoldung und Versorgung", "VERSORGUNGSBEZUEGE 07/2024 PNR 7654321",
     "2.310,00", "1020512", false},
    {"company pension", "VBL Versorgungsanstalt des Bundes und der Laender", "BETRIEBSRENTE 07/2024 VERS.NR 123456789",
     "312,40", "1020768", false},
    {"unemployment benefit", "Bundesagentur fuer Arbeit", "ARBEITSLOSENGELD 01.07.-31.07.2024 KD-NR 123D456789",
     "1.320,60", "1030256", false},
    {"parental allowance", "Stadt Muenchen Elterngeldstelle", "ELTERNGELD 3. LEBENSMONAT AZ 123/24", "1.450,00",
     "1030512", false},
    {"sick pay from the AOK", "AOK Bayern - Die Gesundheitskasse", "KRANKENGELD 01.06.-30.06.2024", "1.640,00",
     "1030768", false},
    {"child benefit", "Bundesagentur fuer Arbeit - Familienkasse", "KINDERGELD 08/24 KG-NR 123FK456789", "500,00",
     "1040000", false},
    {"child benefit, short", "Familienkasse Nordrhein-Westfalen", "KG 246FK135790 KINDERGELD", "250,00", "1040000",
     false},
    {"income tax refund", "Finanzamt Muenchen", "EINKOMMENSTEUER 2023 ERSTATTUNG STNR 143/123/45678", "1.012,00",
     "1050256", false},
    {"income tax refund, short", "FA Koeln-Mitte", "ESt-Erstattung 2023 StNr. 214/5678/1234", "455,00", "1050256",
     false},
    {"health fund bonus", "Techniker Krankenkasse", "ERSTATTUNG BONUSPROGRAMM 2023", "100,00", "1050512", false},
    {"health fund refund", "BARMER", "KOSTENERSTATTUNG PROFESSIONELLE ZAHNREINIGUNG", "60,00", "1050512", false},
    {"private insurer's refund", "Debeka Krankenversicherungsverein a.G.", "LEISTUNGSABRECHNUNG 12345 ERSTATTUNG",
     "412,76", "1050512", false},
    {"rent received", "Mueller, Thomas", "MIETE 07/2024 WHG EG LINKS", "650,00", "1060000", false},
    {"interest", "Sparkasse Musterstadt", "ABSCHLUSS ZINSEN 2024", "12,37", "1070256", false},
    {"interest on a call account", "ING-DiBa AG", "Zinsgutschrift Tagesgeld 07/2024", "34,12", "1070256", false},
    {"dividend", "Comdirect Bank AG", "DIVIDENDE ALLIANZ SE WKN 840400 STK 20", "271,50", "1070512", false},
    {"fund distribution", "DKB AG", "ERTRAGSAUSSCHUETTUNG ISHARES CORE MSCI WORLD", "43,90", "1070512", false},

    // Housing
    {"rent to a management company", "Hausverwaltung Becker GmbH", "SVWZ+ MIETE 08/2024 WE 12", "-950,00", "2010256",
     false},
    {"rent to a private landlord", "Schneider, Petra", "Miete August Wohnung Gartenstr. 5", "-720,00", "2010256",
     false},
    {"rent to a housing company", "Vonovia SE", "EREF+ 123456789|SVWZ+ MIETE 08/2024 VERTRAGSNR 123456", "-812,34",
     "2010256", false},
    {"cooperative rent", "Wohnungsbaugenossenschaft Freie Scholle eG",
     "NUTZUNGSGEBUEHR 08/2024 MITGL.-NR. 4711", "-645,00", "2010256", true},
    {"cooperative rent with umlaut", "Baugenossenschaft Hamburg eG", "Nutzungsgebühr Juli 2024 Whg. 0815",
     "-702,50", "2010256", true},
    {"cooperative rent as Entgelt", "Bauverein Ernst-Thaelmann eG", "NUTZUNGSENTGELT WHG 0815 09/2024", "-588,00",
     "2010256", true},
    {"garage rent", "Hausverwaltung Becker GmbH", "Garagenmiete 08/2024 Stellplatz 7", "-60,00", "2010256", false},
    {"service charge arrears", "Hausverwaltung Becker GmbH", "NEBENKOSTENNACHZAHLUNG 2023 WE 12", "-214,30",
     "2010512", false},
    {"owners' monthly charge", "WEG Lindenstrasse 12", "HAUSGELD 08/2024 WE 3", "-310,00", "2010512", false},
    {"operating costs", "Vonovia SE", "BETRIEBSKOSTENABRECHNUNG 2023 NACHZAHLUNG", "-156,80", "2010512", false},
    {"waste fees", "Stadt Musterstadt", "ABFALLGEBUEHREN 2024 KASSENZEICHEN 123.456.789", "-187,20", "2010512",
     true},
    {"waste fees with umlaut", "Abfallwirtschaftsbetrieb Muenchen", "Müllgebühren 1. Quartal 2024 Objekt 4711",
     "-64,10", "2010512", true},
    {"waste collection", "Kreiswerke Musterkreis", "EREF+ ABF2024-0012|SVWZ+ ABFALLENTSORGUNG 2. HJ 2024", "-93,00",
     "2010512", false},

    // Parking and other fees that are no bank's
    {"car park", "APCOA PARKING Deutschland GmbH", "PARKGEBUEHR PARKHAUS HAUPTBAHNHOF 12.08.2024", "-14,00",
     "2110000", true},
    {"parking ticket machine", "Stadt Musterstadt Parkraumbewirtschaftung", "Parkgebühr Parkschein 0815", "-3,50",
     "2110000", true},
    {"parking by app", "EasyPark GmbH", "PARKEN MUENCHEN ZONE 1234 12.08.24", "-4,20", "2110000", false},
    {"passport fee", "Stadt Musterstadt Buergeramt", "GEBUEHR REISEPASS KASSENZEICHEN 5.123.456", "-70,00",
     EVERYDAY, false},
    {"fine", "Bussgeldstelle Musterstadt", "VERWARNUNGSGELD AZ 123.45.678901.2", "-35,00", EVERYDAY, false},

    // Bank
    {"account fee", "Sparkasse Musterstadt", "ENTGELTABSCHLUSS KONTOFUEHRUNG 07/2024", "-6,90", "2060256", false},
    {"account fee, price", "Commerzbank AG", "Preis für Kontoführung 08/2024", "-4,90", "2060256", false},
    {"custody fee", "Sparkasse Musterstadt", "DEPOTGEBUEHR 2024 DEPOT 1234567", "-25,00", "2060512", false},
    {"custody fee as Entgelt", "Comdirect Bank AG", "DEPOTENTGELT 2. QUARTAL 2024", "-5,85", "2060512", false},
    {"card fee", "Volksbank Musterstadt eG", "JAHRESENTGELT KREDITKARTE GOLD", "-39,00", "2060768", false},
    {"fee for a paper transfer", "Volksbank Musterstadt eG", "ENTGELT UEBERWEISUNG BELEGHAFT", "-1,50", "2060768",
     false},
    {"fee of another bank's machine", "Sparkasse Musterstadt", "FREMDGEBUEHR GELDAUTOMAT 12.08.", "-3,95", "2061024",
     false},

    // Insurance
    {"AOK contribution", "AOK Bayern - Die Gesundheitskasse",
     "BEITRAG KRANKEN- U. PFLEGEVERSICHERUNG 07/24 MITGL-NR. A123456789", "-412,33", "2020256", true},
    {"AOK, contribution only", "AOK Niedersachsen", "EREF+ AOK2024070001|MREF+ A123456789|SVWZ+ BEITRAG 07/2024",
     "-398,00", "2020256", true},
    {"TK contribution", "Techniker Krankenkasse",
     "EREF+ TK1234567|MREF+ TK-BEITRAG|CRED+ DE12ZZZ00000012345|SVWZ+ BEITRAG 07/2024 KV/PV", "-455,10", "2020256",
     true},
    {"Barmer contribution", "BARMER", "Beitrag freiwillige Versicherung 08/2024", "-389,70", "2020256", true},
    {"DAK contribution", "DAK-Gesundheit", "Beitraege Kranken-/Pflegeversicherung Juli 2024", "-402,15", "2020256",
     true},
    {"IKK contribution", "IKK classic", "BEITRAG 07.2024 VERS.NR. 123456789", "-371,00", "2020256", true},
    {"BKK contribution", "Audi BKK", "MONATSBEITRAG 07/2024 KV PV", "-366,90", "2020256", true},
    {"hkk contribution", "hkk Krankenkasse", "Beitrag 08/2024 Mitgliedsnummer 987654", "-351,20", "2020256", false},
    {"KKH contribution", "KKH Kaufmännische Krankenkasse", "BEITRAG 08/2024", "-377,45", "2020256", false},
    {"Knappschaft contribution", "Knappschaft", "BEITRAG KV PV 07/24", "-333,33", "2020256", false},
    {"care insurance alone", "DKV Deutsche Krankenversicherung AG", "PFLEGEPFLICHTVERSICHERUNG 07/2024",
     "-48,90", "2020288", true},
    {"care insurance of a statutory fund", "AOK PLUS", "PFLEGEVERSICHERUNG BEITRAG 08/2024", "-61,20", "2020288",
     true},
    {"private health insurance", "DKV Deutsche Krankenversicherung AG", "BEITRAG KRANKHEITSKOSTENVOLLVERSICHERUNG",
     "-512,00", "2020272", false},
    {"private health insurer", "Allianz Private Krankenversicherungs-AG", "Beitrag 08/2024 Vers.-Nr. KV123456",
     "-498,60", "2020272", false},
    {"private health insurer, mutual", "Hallesche Krankenversicherung a.G.", "BEITRAG VERS.-NR. 12345678",
     "-455,00", "2020272", false},
    {"dental supplementary insurance", "ERGO Krankenversicherung AG", "ZAHNZUSATZVERSICHERUNG BEITRAG 08/2024",
     "-24,50", "2020304", false},
    {"supplementary health insurance", "ARAG Krankenversicherungs-AG", "Krankenzusatzversicherung 3. Quartal",
     "-45,00", "2020304", false},
    {"liability insurance", "HUK24 AG", "PRIVAT-HAFTPFLICHT 2024 VS-NR 123/456789", "-58,32", "2020512", false},
    {"dog owner's liability", "Uelzener Allgemeine Versicherungs-Gesellschaft a.G.",
     "Hundehalterhaftpflicht 2024", "-79,00", "2020512", false},
    {"accident insurance", "Allianz Versicherungs-AG", "UNFALLVERSICHERUNG BEITRAG 2024 VERTRAG 4711", "-120,00",
     "2020768", false},
    {"disability insurance", "Alte Leipziger Lebensversicherung a.G.",
     "BERUFSUNFAEHIGKEITSVERSICHERUNG VERS.NR. BU123456", "-86,40", "2021024", false},
    {"term life insurance", "Hannoversche Lebensversicherung AG", "Beitrag Risikolebensversicherung 08/2024",
     "-19,80", "2021280", false},
    {"car insurance", "HUK-COBURG", "KFZ-VERSICHERUNG B-XY 1234 VOLLKASKO 2024", "-612,00", "2021536", false},
    {"car insurance, long word", "DEVK Allgemeine Versicherungs-AG", "KRAFTFAHRTVERSICHERUNG M-AB 123 2024",
     "-498,00", "2021536", false},
    {"legal expenses insurance", "ARAG SE", "RECHTSSCHUTZVERSICHERUNG 2024 VS-NR 1234567", "-289,00", "2021792",
     false},
    {"Riester contract", "Allianz Lebensversicherungs-AG", "Beitrag Riester-Rente 08/2024 Vertrag 4711", "-162,50",
     "2022048", false},
    {"basic pension contract", "Alte Leipziger Lebensversicherung a.G.", "BASISRENTE RUERUP BEITRAG 2024",
     "-200,00", "2022048", false},
    {"household contents insurance", "HUK-COBURG", "HAUSRATVERSICHERUNG 2024 VS-NR 123456", "-95,40", "2020000",
     false},
    {"building insurance", "Provinzial Versicherung AG", "Wohngebaeudeversicherung 2024", "-410,00", "2020000",
     false},

    // Donations
    {"donation to the Red Cross", "Deutsches Rotes Kreuz e.V.", "SPENDE ERDBEBENHILFE", "-50,00", "2030256", true},
    {"donation to a relief charity", "Aerzte ohne Grenzen e.V.", "SVWZ+ SPENDE 2024 SPENDER-NR 123456", "-100,00",
     "2030256", true},
    {"donation to an animal shelter", "Tierschutzverein Musterstadt e.V.", "Spende Tierheim", "-30,00", "2030256",
     true},
    {"donation to a school's friends", "Foerderverein Grundschule am Park e.V.", "SPENDE SOMMERFEST 2024", "-25,00",
     "2030256", true},
    {"donation to a children's charity", "SOS-Kinderdoerfer weltweit", "PATENSCHAFT 123456 SPENDE AUGUST",
     "-31,00", "2030256", false},
    {"donation to UNICEF", "UNICEF Deutschland", "Spende Nothilfe Gaza", "-40,00", "2030256", false},
    {"donation to a welfare association", "Caritasverband Musterstadt e.V.", "Spende Weihnachten 2024", "-75,00",
     "2030256", true},
    {"donation to the hunger relief", "Deutsche Welthungerhilfe e.V.", "EREF+ 2024SP0815|SVWZ+ SPENDE", "-60,00",
     "2030256", true},
    {"donation to a parish", "Ev. Kirchengemeinde St. Petri", "Spende Orgelsanierung", "-50,00", "2030256", false},
    {"donation to a catholic parish", "Kath. Pfarramt St. Josef", "SPENDE RENOVIERUNG PFARRHEIM", "-100,00",
     "2030256", false},
    {"donation to a party", "SPD Parteivorstand", "SPENDE 2024", "-120,00", "2030768", false},
    {"donation to a party branch", "FDP Kreisverband Musterstadt", "Spende Wahlkampf", "-50,00", "2030768", false},

    // Membership fees
    {"sports club", "TSV 1860 Musterstadt e.V.", "MITGLIEDSBEITRAG 2024 MITGL-NR 0815", "-96,00", EVERYDAY, false},
    {"football club", "SV Blau-Weiss Musterdorf e.V.", "JAHRESBEITRAG 2024 ABTEILUNG FUSSBALL", "-120,00",
     EVERYDAY, false},
    {"gymnastics club", "Turnverein Musterstadt 1848 e.V.", "Beitrag 1. HJ 2024 Familie", "-84,00", EVERYDAY,
     false},
    {"music club", "Musikverein Harmonie e.V.", "BEITRAG 2024", "-36,00", "2030512", false},
    {"lifeguards' club", "Deutsche Lebens-Rettungs-Gesellschaft Ortsgruppe e.V.", "Mitgliedsbeitrag 2024",
     "-30,00", "2030512", false},
    {"school friends' membership", "Foerderverein Grundschule am Park e.V.", "MITGLIEDSBEITRAG 2024", "-24,00",
     "2030512", false},
    {"metal workers' union", "IG Metall Vorstand", "MITGLIEDSBEITRAG 08/2024 MITGL.NR. 1234567", "-38,50", "2100512",
     false},
    {"teachers' union", "GEW Landesverband Bayern", "Beitrag 3. Quartal 2024", "-78,00", "2100512", false},
    {"chemical workers' union", "IG BCE", "BEITRAG 08/2024", "-31,00", "2100512", false},
    {"medical chamber", "Aerztekammer Nordrhein", "KAMMERBEITRAG 2024 MITGL.NR 4711", "-650,00", "2100512", false},
    {"engineers' association", "VDI Verein Deutscher Ingenieure e.V.", "MITGLIEDSBEITRAG 2024", "-118,00",
     "2100512", false},
    {"doctors' association", "Marburger Bund", "Mitgliedsbeitrag 3. Quartal 2024", "-66,00", "2100512", false},

    // Church tax
    {"church tax", "Finanzamt Musterstadt", "KIRCHENSTEUER VORAUSZAHLUNG III/2024", "-48,00", "2040000", false},
    {"church levy", "Erzbistum Koeln", "KIRCHGELD 2024 STNR 214/5678/1234", "-96,00", "2040000", false},

    // Childcare
    {"nursery fee", "Stadt Musterstadt", "ELTERNBEITRAG KITA AUGUST 2024 KIND LEA", "-180,00", "2050256", false},
    {"kindergarten fee", "Kath. Kindergarten St. Martin", "KITA-BEITRAG 09/24 MAX", "-210,00", "2050256", false},
    {"nursery run by an association", "Kindertagesstaette Sonnenschein e.V.", "BETREUUNGSGEBUEHR SEPTEMBER 2024",
     "-245,00", "2050256", true},
    {"creche", "Kinderkrippe Zwergenland gGmbH", "Krippenbeitrag Oktober", "-320,00", "2050256", false},
    {"childminder", "Anna Schmidt", "KINDERTAGESPFLEGE AUGUST 2024 PAUL", "-400,00", "2050512", false},
    {"after-school care", "Stadt Musterstadt", "HORTGEBUEHR 09/2024 LEA", "-95,00", "2050512", false},
    {"all-day school care", "Stadt Musterstadt Schulverwaltungsamt", "ELTERNBEITRAG OFFENE GANZTAGSSCHULE 09/2024",
     "-110,00", "2050512", false},
    {"school fees", "Freie Waldorfschule Musterstadt e.V.", "SCHULGELD SEPTEMBER 2024", "-285,00", "2050768", true},
    {"private school", "Privatschule Dr. Schmitt gGmbH", "Schulgeld Oktober 2024 Lena", "-390,00", "2050768", false},

    // Craftsmen and household services
    {"electrician", "Elektro Maier GmbH", "RECHNUNG NR. 2024-0815 ELEKTROINSTALLATION", "-1.245,80", "2070256", true},
    {"electrician, invoice only", "Elektrotechnik Schulz", "RE 4711 VOM 12.08.2024", "-389,00", "2070256", true},
    {"plumber", "Sanitaer- und Heizungsbau Koch GmbH", "RECHNUNG 2345 WARTUNG HEIZUNG", "-198,50", "2070256", true},
    {"plumber with umlaut", "Sanitär Braun GmbH", "Reparatur Wasserhahn RG 2024-117", "-142,00", "2070256", true},
    {"painter", "Maler- und Lackierermeister Klein", "RECHNUNG 2024-33 MALERARBEITEN", "-2.380,00", "2070256",
     false},
    {"roofer", "Dachdeckerei Hoffmann GmbH", "RECHNUNG DACHREPARATUR 08/2024", "-1.780,00", "2070256", false},
    {"joiner", "Tischlerei Wagner", "Rechnung 1088 Einbauschrank", "-2.150,00", "2070256", false},
    {"cabinet maker", "Schreinerei Huber GmbH", "RE-NR 2024-0456", "-860,00", "2070256", false},
    {"tiler", "Fliesenleger Kaya", "RECHNUNG BAD FLIESEN 2024-07", "-1.340,00", "2070256", false},
    {"locksmith", "Schluesseldienst Muster", "Türöffnung 12.08.2024", "-129,00", "2070256", false},
    {"landscape gardener", "Garten- und Landschaftsbau Gruen GmbH", "RECHNUNG HECKENSCHNITT 2024-117", "-340,00",
     "2071024", true},
    {"garden care", "Gartenpflege Schneider", "Rasenmähen und Laub Oktober", "-120,00", "2071024", true},
    {"GaLaBau firm", "GaLaBau Mueller", "RE 2024-0815 BAUMFAELLUNG", "-480,00", "2071024", false},
    {"building cleaning", "Gebaeudereinigung Blitzblank GmbH", "RECHNUNG TREPPENHAUSREINIGUNG 07/24", "-86,00",
     "2071280", true},
    {"cleaning service", "Reinigungsservice Sauber & Rein", "Rechnung Juli 2024 Unterhaltsreinigung", "-160,00",
     "2071280", true},
    {"window cleaning", "Meier Glas- und Gebäudereinigung", "FENSTERREINIGUNG 08/2024", "-75,00", "2071280", false},
    {"home help", "Maria Nowak", "HAUSHALTSHILFE AUGUST 2024", "-240,00", "2071280", false},
    {"household cheque", "Minijob-Zentrale", "HAUSHALTSSCHECK 2. HJ 2024 BETRIEBSNR 12345678", "-145,62", "2071536",
     false},
    {"chimney sweep's fee", "Schornsteinfegermeister Bauer", "KEHRGEBUEHR 2024 OBJEKT LINDENSTR. 12", "-94,20",
     "2070768", true},
    {"caretaker", "Hausmeisterservice Schmidt", "HAUSMEISTERDIENST 3. QUARTAL 2024", "-210,00", "2070512", false},
    {"winter service", "Winterdienst Nord GmbH", "Schneeräumung Saison 2024/25", "-150,00", "2070512", false},
    {"removal firm", "Umzugsservice Schnell GmbH", "RECHNUNG UMZUG 15.08.2024", "-1.450,00", "2070512", false},

    // Health
    {"doctor's bill", "Dr. med. Anna Schulz", "PRIVATRECHNUNG 2024-123", "-86,45", "2090256", false},
    {"joint practice", "Gemeinschaftspraxis Dr. Meyer und Partner", "Rechnung 4711 vom 01.08.2024", "-45,00",
     "2090256", false},
    {"dentist", "Zahnarztpraxis Dr. Lang", "EIGENANTEIL ZAHNERSATZ RG 2024-56", "-612,00", "2090256", false},
    {"doctors' billing office", "PVS bayern GmbH", "RECHNUNGSNR 12345678 PATIENT MUELLER", "-123,40", "2090256",
     false},
    {"orthodontist", "Kieferorthopaedische Praxis Dr. Roth", "EIGENANTEIL KFO-BEHANDLUNG Q3", "-150,00", "2090256",
     false},
    {"laboratory", "Labor Dr. Wisplinghoff", "RECHNUNG LABORLEISTUNGEN 2024-98765", "-38,90", "2090256", true},
    {"laboratory practice", "MVZ Labor Muenchen Zentrum", "Laboruntersuchung Rechnung 123456", "-52,17", "2090256",
     true},
    {"dental laboratory", "Dentallabor Schmitz GmbH", "RECHNUNG 2024-441 ZAHNTECHNIK", "-410,00", "2090256", false},
    {"pharmacy", "Apotheke am Markt", "Kartenzahlung girocard 12.08.2024", "-17,45", "0", false},
    {"mail-order pharmacy", "Shop Apotheke B.V.", "BESTELLUNG 123456789", "-32,80", "0", false},
    {"medical supply shop", "Sanitaetshaus Aktuell GmbH", "KOMPRESSIONSSTRUEMPFE EIGENANTEIL", "-45,00", "2090000",
     true},
    {"medical supply shop with umlaut", "Sanitätshaus Müller", "Rechnung 2024-0815 Einlagen", "-89,00", "2090000",
     true},
    {"optician", "Fielmann AG & Co. OHG", "BRILLE AUFTRAG 123456", "-249,00", "2090768", false},
    {"optician, contact lenses", "Optiker Schmidt", "Kontaktlinsen Halbjahr", "-120,00", "2090768", false},
    {"hearing aid", "Hoergeraete Kind GmbH", "EIGENANTEIL HOERGERAET RECHTS", "-980,00", "2090768", false},
    {"hearing aid with umlaut", "Amplifon Deutschland GmbH", "Hörgeräte Rechnung 2024-77", "-1.450,00", "2090768",
     false},
    {"hospital co-payment", "Klinikum Musterstadt gGmbH", "ZUZAHLUNG STATIONAERER AUFENTHALT 01.-05.08.2024",
     "-50,00", "2091024", false},
    {"physiotherapy", "Physiotherapie Bewegung", "REZEPT ZUZAHLUNG KRANKENGYMNASTIK", "-32,50", "2091024", false},
    {"occupational therapy", "Praxis fuer Ergotherapie Lehmann", "Zuzahlung Ergotherapie Rezept 4711", "-28,00",
     "2091024", false},
    {"psychotherapy", "Psychotherapeutische Praxis Dipl.-Psych. Weber", "RECHNUNG SITZUNGEN JULI 2024",
     "-400,00", "2091024", false},

    // Work
    {"work clothes", "Engelbert Strauss GmbH & Co. KG", "ARBEITSKLEIDUNG SICHERHEITSSCHUHE BEST.NR 12345",
     "-129,90", "2100256", false},
    {"office chair", "Buerobedarf Schulze", "Buerostuhl ergonomisch Rechnung 2024-11", "-289,00", "2100256", false},
    {"professional book", "Beck-Shop", "FACHBUCH STEUERRECHT 2024 BESTELLNR 4711", "-59,00", "2101024", false},
    {"professional journal", "Haufe-Lexware GmbH", "Abo Fachzeitschrift Personal 2024", "-189,00", "2101024", false},
    {"phone bill", "Telekom Deutschland GmbH", "Telekom Rechnung 0815 4711", "-39,95", "2101280", false},
    {"further training", "IHK Akademie Muenchen", "LEHRGANGSGEBUEHR FORTBILDUNG BILANZBUCHHALTER", "-1.800,00",
     "2100768", true},
    {"seminar fee", "TUEV Rheinland Akademie GmbH", "SEMINARGEBUEHR WEITERBILDUNG SICHERHEIT", "-690,00", "2100768",
     true},
    {"distance university", "FernUniversitaet in Hagen", "STUDIENGEBUEHR WS 2024/25 MATRIKEL 1234567", "-350,00",
     "2100768", false},

    // Travel
    {"local transport pass", "MVG Muenchner Verkehrsgesellschaft", "ABO ISARCARD 08/2024", "-57,00", "2110256",
     false},
    {"Deutschlandticket", "HVV Hamburger Verkehrsverbund", "Deutschlandticket 09/2024", "-49,00", "2110256", false},
    {"monthly ticket", "BVG Berliner Verkehrsbetriebe", "MONATSKARTE AB 08/2024", "-86,00", "2110256", false},
    {"train ticket", "DB Fernverkehr AG", "Online-Ticket 12345 Berlin-Muenchen", "-119,90", "2110512", false},
    {"railcard", "DB Vertrieb GmbH", "BAHNCARD 50 2. KLASSE", "-244,00", "2110512", false},
    {"flight", "Deutsche Lufthansa AG", "TICKET 220-1234567890 FRA-LHR", "-312,00", "2110768", false},
    {"low-cost flight", "Eurowings GmbH", "Flug EW1234 CGN-BER Buchung ABC123", "-89,99", "2110768", false},
    {"hotel", "Motel One Berlin", "Übernachtung 12.-14.08.2024", "-178,00", "2111024", false},
    {"hotel booking platform", "BOOKING.COM BV", "HOTELBUCHUNG 123456789", "-245,60", "2111024", false},

    // Taxes and levies
    {"income tax arrears", "Finanzamt Koeln-Altstadt", "EST-NACHZAHLUNG 2022 STNR 214/5678/1234", "-843,00",
     "2120256", false},
    {"income tax prepayment", "Finanzamt Muenchen", "EINKOMMENSTEUER VORAUSZAHLUNG III/24 STNR 143/123/45678",
     "-1.200,00", "2120256", false},
    {"vehicle tax", "Bundeskasse Trier", "KRAFTFAHRZEUGSTEUER M-AB 1234 AKTENZ. 12345", "-148,00", "2120512", false},
    {"vehicle tax, short", "Hauptzollamt Muenchen", "KFZ-STEUER FUER B-XY 123", "-96,00", "2120512", false},
    {"broadcasting fee", "Rundfunk ARD, ZDF, DRadio", "RUNDFUNKBEITRAG 07.2024 - 09.2024 BEITRAGSNR. 123456789",
     "-55,08", "2120768", true},
    {"dog tax", "Stadt Musterstadt", "HUNDESTEUER 2024 KASSENZEICHEN 9.876.543", "-120,00", "2120000", false},

    // Maintenance
    {"child support", "Mueller, Sabine", "UNTERHALT AUGUST 2024 KIND LEON", "-437,00", "2130000", false},
    {"maintenance to an ex-spouse", "Meyer, Julia", "Ehegattenunterhalt 09/2024", "-600,00", "2130000", false},

    // Cash
    {"cash machine", "Sparkasse Musterstadt", "GA NR00001234 BLZ70050000 0 12.08/10.15UHR", "-200,00", "2080256",
     false},
    {"cash withdrawal", "Volksbank Musterstadt eG", "Auszahlung Geldautomat 12.08.2024", "-100,00", "2080256", false},
    {"cash by card", "DKB AG", "Bargeldauszahlung VISA 12.08.", "-50,00", "2080256", false},

    // Everyday spending and what no program could know
    {"supermarket", "EDEKA Center Musterstadt", "Kartenzahlung girocard 12.08.2024 10:15", "-63,18", EVERYDAY, false},
    {"discounter", "LIDL DIENSTLEISTUNG GMBH", "LIDL SAGT DANKE", "-27,90", EVERYDAY, false},
    {"discounter Aldi", "ALDI SUED", "KARTENZAHLUNG 12.08.24", "-41,05", EVERYDAY, false},
    {"drugstore", "dm-drogerie markt", "VISA Debitkartenzahlung dm fil. 1234", "-12,95", EVERYDAY, false},
    {"streaming", "Netflix International B.V.", "NETFLIX.COM 12345678", "-13,99", EVERYDAY, false},
    {"music streaming", "Spotify AB", "SPOTIFY P12345ABC", "-10,99", EVERYDAY, false},
    {"fuel", "ARAL Station 123", "Tankstelle Kartenzahlung", "-78,40", EVERYDAY, false},
    {"fuel at Shell", "Shell Deutschland GmbH", "SHELL 1234 MUSTERSTADT", "-65,00", EVERYDAY, false},
    {"online marketplace", "AMAZON PAYMENTS EUROPE S.C.A.", "305-1234567-1234567 AMZN Mktp DE", "-34,99", "0",
     false},
    {"payment service", "PayPal Europe S.a.r.l. et Cie S.C.A", "PP.1234.PP . Ebay Kauf, Ihr Einkauf bei Ebay",
     "-22,50", "0", false},
    {"present for a friend", "Max Mustermann", "Geburtstagsgeschenk", "-20,00", "0", false},
    {"transfer to savings", "Erika Musterfrau", "Umbuchung Sparkonto", "-500,00", EVERYDAY, false},

    // Written after the rules were widened, as a check that they generalise:
    // the same kinds of booking in other words.
    {"later: salary by transfer", "Muster Software AG", "SVWZ+ GEHALTSZAHLUNG 09/2024", "4.012,00", "1010256",
     false},
    {"later: cooperative rent, long", "Gemeinnuetzige Wohnungsgenossenschaft Nord eG",
     "EREF+ NG-2024-09-0815|MREF+ 4711|SVWZ+ NUTZUNGSGEBUEHR OKT. 2024 WHG 12", "-598,40", "2010256", true},
    {"later: cooperative rent, Dauernutzung", "Beamten-Wohnungs-Verein eG", "Dauernutzungsentgelt 10/2024",
     "-633,00", "2010256", false},
    {"later: waste fee of a district", "Landkreis Musterkreis", "Abfallgebühr 2024 Kassenzeichen 123456",
     "-142,00", "2010512", true},
    {"later: street cleaning and waste", "Stadt Musterstadt Stadtkasse",
     "GRUNDBESITZABGABEN STRASSENREINIGUNG MUELLABFUHR 3.QU.", "-98,12", "2010512", false},
    {"later: multi-storey car park", "Contipark Parkgaragengesellschaft mbH", "Parkhaus Altstadt 12.09.2024",
     "-9,00", "2110000", true},
    {"later: card fee at the savings bank", "Kreissparkasse Musterkreis", "ENTGELT GIROCARD 2024", "-12,00",
     "2060768", false},
    {"later: charity, no donation word", "Deutsches Rotes Kreuz Kreisverband e.V.", "DAUERAUFTRAG 09/2024",
     "-20,00", "0|2030256", true},
    {"later: charity, Foerdermitglied", "Greenpeace e.V.", "FOERDERMITGLIEDSCHAFT 09/2024 FM-NR 123456",
     "-15,00", "2030256", false},
    {"later: donation to a hospice", "Hospizverein Musterstadt e.V.", "Spende in Gedenken an Maria Schulz",
     "-100,00", "2030256", true},
    {"later: tennis club", "Tennisclub Rot-Weiss e.V.", "Mitgliedsbeitrag 2025", "-180,00", EVERYDAY, false},
    {"later: AOK with Beitraege", "AOK Rheinland/Hamburg", "Beitraege 09/2024 KV PV Versichertennr. A123456789",
     "-421,00", "2020256", true},
    {"later: Barmer by direct debit", "BARMER",
     "EREF+ BA2024090001|MREF+ BARMER-12345|CRED+ DE77ZZZ00000000001|SVWZ+ Beitrag 09.2024", "-399,00", "2020256",
     true},
    {"later: BKK by name", "SBK Siemens-Betriebskrankenkasse", "BEITRAG 09/24", "-372,00", "2020256", true},
    {"later: Pflege from a private insurer", "Signal Iduna Krankenversicherung a.G.",
     "Beitrag Pflegepflichtversicherung 10/2024", "-39,90", "2020288", false},
    {"later: electrician with umlaut", "Elektro-Müller GmbH & Co. KG", "Rechnung 2024-1234 Zählerschrank",
     "-1.890,00", "2070256", true},
    {"later: heating engineer", "Heizung Sanitär Weber", "RG 2024-0815 HEIZUNGSWARTUNG", "-245,00", "2070256",
     false},
    {"later: gardener by Gaertnerei", "Gaertnerei Blume", "Rechnung Grabpflege und Heckenschnitt", "-160,00",
     "2071024", true},
    {"later: office cleaning firm", "CleanTeam Gebäudereinigung GmbH", "RE 09/2024 Treppenhaus", "-92,00",
     "2071280", true},
    {"later: laboratory in purpose", "Dr. med. Klaus Weber", "LABORRECHNUNG 2024-555", "-27,50", "2090256", true},
    {"later: dental technician", "Zahntechnik Schmitt GmbH", "Eigenanteil Krone Rechnung 4711", "-520,00",
     "2090256", false},
    {"later: medical supplies, orthopaedic", "Orthopädietechnik Krüger GmbH", "Eigenanteil Einlagen 2024",
     "-60,00", "2090000", true},
    {"later: pharmacy mail order", "DocMorris N.V.", "Bestellung 987654321", "-24,70", "0", false},
    {"later: hearing aid acoustician", "Hörakustik Meister", "Rechnung Hörgeräteversorgung Eigenanteil",
     "-1.200,00", "2090768", false},
    {"later: union ver.di by debit", "ver.di", "MITGLIEDSBEITRAG 10/2024 MITGL 12345678", "-29,50", "2100512",
     false},
    {"later: church tax prepayment", "Finanzamt Hamburg-Nord", "Kirchensteuer Vorauszahlung IV/2024", "-62,00",
     "2040000", false},
    {"later: Kita fee of a parish", "Ev. Kindertagesstätte Regenbogen", "Elternbeitrag Oktober 2024",
     "-195,00", "2050256", false},
    {"later: household cheque, other form", "Minijob-Zentrale", "Haushaltsscheck-Verfahren 1. HJ 2025",
     "-132,40", "2071536", false},
    {"later: income tax by STNR", "Finanzamt Musterstadt", "EST 2023 STNR 12/345/67890 NACHZAHLUNG", "-312,00",
     "2120256", false},
    {"later: tax refund by STNR", "Finanzamt Musterstadt", "EST 2023 STNR 12/345/67890", "1.204,00", "1050256",
     false},
    {"later: interest in words", "Volksbank Musterstadt eG", "Zinsen Sparbuch 2024", "3,12", "1070256", false},
    {"later: parking garage at the station", "Parkhaus Hauptbahnhof GmbH", "Kartenzahlung 12.09.2024", "-6,00",
     "2110000", false},
    {"later: supermarket Kaufland", "Kaufland Dienstleistung", "Kartenzahlung girocard", "-54,30", EVERYDAY,
     false},
    {"later: bakery", "Baeckerei Schmidt", "Kartenzahlung 08:12", "-4,80", EVERYDAY, false},
    {"later: clothes store TK Maxx", "TK Maxx", "Kartenzahlung 12.09.2024", "-39,99", EVERYDAY, false},
    {"later: bank refunds its fees", "Sparkasse Musterstadt", "ERSTATTUNG ENTGELT KONTOFUEHRUNG 2021", "84,60",
     "0|2060256|2060768", true},
    {"later: pharmacy by the park", "Park-Apotheke", "Kartenzahlung", "-12,40", "0", false},
    {"later: credit card's annual fee", "Volksbank Musterstadt eG", "JAHRESBEITRAG KREDITKARTE 2025", "-29,00",
     "2060768", false},
    {"later: insurer's annual premium", "Allianz Versicherungs-AG", "Jahresbeitrag 2025 Vers.-Nr. 12/345678",
     "-142,00", "2020000", false},
    {"later: nursing service", "Ambulanter Pflegedienst Sonnenschein",
     "Rechnung 09/2024 Eigenanteil nach Pflegeversicherung", "-210,00", "2070512", false},
    {"later: statutory fund, short name", "Die Techniker", "Beitrag 10/2024 Versichertennummer T123456789",
     "-388,00", "2020256", false},
    {"later: flowers at a nursery garden", "Gaertnerei Blume", "Kartenzahlung 12.10.2024", "-18,50", EVERYDAY,
     false},
    {"later: gym", "McFit GmbH", "MITGLIEDSBEITRAG 10/2024 VERTRAG 123456", "-24,90", EVERYDAY, false},
    // Misses of realistic bookings judged by hand, each with its rule's reason in docs/formats.md ("Categorisation rules").
    {"cleaning named in the purpose", "Clean & Co Dienstleistungen", "RECHNUNG 2024-118 HAUSHALTSNAHE DIENSTLEISTUNG",
     "-180,00", "2070512|2071280", true},
    {"electricity and gas instalment", "Stadtwerke Musterstadt GmbH", "ABSCHLAG STROM GAS 08/2024 VK 4711-0815",
     "-142,00", EVERYDAY, true},
    {"window repair with its labour", "Glaserei Fenster-Meyer", "RECHNUNG 2024-331 FENSTERREPARATUR|ARBEITSKOSTEN 240,00",
     "-410,00", "2070256", true},
    {"holiday care of a child", "Stadt Musterstadt Jugendamt", "FERIENBETREUUNG SOMMER 2024 LEA MUSTER", "-160,00",
     "2050512", true},
    {"tax-aid association", "Lohnsteuerhilfeverein Musterstadt e.V.", "MITGLIEDSBEITRAG 2024 MITGL.-NR. 12345",
     "-99,00", "2101536", true},
    {"removal for the job", "Umzugsservice Schnell GmbH", "RECHNUNG UMZUG BERUFLICH VERANLASST ARBEITGEBERWECHSEL",
     "-1.890,00", "2100000", true},
    {"monitor from an online shop", "AMAZON EU S.A R.L., NIEDERLASSUNG DEUTSCHLAND",
     "302-1234567-7654321 MONITOR 27 ZOLL BUERO", "-229,00", "2100256", false},
    {"office chair from an online shop", "Otto GmbH & Co KG", "BESTELLUNG 123456 BUEROSTUHL ERGONOMISCH", "-189,00",
     "2100256", false},
    {"music-school fee", "Musikschule Musterstadt", "UNTERRICHTSGEBUEHR 3. QUARTAL KLAVIER LEA", "-135,00", EVERYDAY,
     true},
    {"car liability alone", "HUK-COBURG", "KFZ-HAFTPFLICHT M-AB 1234 2024", "-310,00", "2021552", false},
};

#undef EVERYDAY

// Gives the accepted ids as a list, so callers test with contains() and the order of alternatives
// doesn't matter: "9000000|0" becomes 9000000 and 0, a plain "1010256" a list of one. Splitting
// first also keeps "0" from matching as a mere substring of "9000000", which a search in the raw
// text would do.
QStringList expectedOf(const Booking& b) { return QString::fromUtf8(b.expected).split(QLatin1Char('|')); }

// Builds the input for a row the way both test paths need it. n is the row's index in the table
// and only serves to make the id distinct, b0 for the first row, b1 for the next, so that the
// items of rate()'s single call don't share one.
KLT::BoxItem itemOf(const Booking& b, int n)
{
    KLT::BoxItem item(KLT::BoxItem::TypeBooking, QStringLiteral("b%1").arg(n));
    // The table holds umlauts as well as AE spellings, so the bytes are decoded as UTF-8 here;
    // read as Latin-1, "Müllgebühren" would arrive as different letters and the umlaut rows would
    // no longer test umlauts.
    item.setPerson(QString::fromUtf8(b.person));
    item.setPurpose(QString::fromUtf8(b.purpose).split(QLatin1Char('|')));
    item.setAmount(EuroType::fromText(QString::fromUtf8(b.amount)));
    return item;
}

// Walks the category tree depth first and adds the id of every node, parents as well as leaves, so
// a row may expect a category at any level. Ids are numbers in the JSON and become strings here,
// since the table and getCategory() use strings. The set is only added to, never cleared, so the
// recursion can share it.
void collectIds(const QJsonArray& nodes, QSet<QString>& ids)
{
    for (const QJsonValue& n : nodes) {
        // toInt() gives 0 for an id that is absent or not a JSON number, including one written in
        // quotes, so such a node adds "0" to the set.
        ids.insert(QString::number(n.toObject().value(QStringLiteral("id")).toInt()));
        // A leaf without "children" ends the recursion: the missing value turns into an empty
        // array and the loop runs zero times.
        collectIds(n.toObject().value(QStringLiteral("children")).toArray(), ids);
    }
}

} // namespace

// Qt Test runs the private slots in the order declared, so a mistyped table is reported by
// tableNamesKnownCategories() before the rules are tried on it. initTestCase() comes first and
// only once, and bookings_data() isn't a test of its own but supplies the rows for bookings().
class TestShippedRules : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs before each test function and again before each row of bookings(), so each starts
    // without a rules.bin in the home folder. previousReleaseIsReplaced() needs one and therefore
    // writes it in its own body, after this has run; written any earlier, it would be deleted
    // again.
    void init() { QFile::remove(KLT_ApplicationDirectories::getFilenameInWriteableHomeDir("rules.bin")); }
    void tableNamesKnownCategories();
    void bookings_data();
    void bookings();
    void rate();
    void previousReleaseIsReplaced();

private:
    // Filled once by initTestCase() and only read afterwards. Holds the ids as strings: those of
    // categories.json plus the two added by hand, so it's the full range of answers bookings()
    // accepts from the entry.
    QSet<QString> m_known;
};

// When a check in here fails, Qt Test runs none of the test functions, so the others can take a
// filled m_known for granted and don't test for it.
void TestShippedRules::initTestCase()
{
    QFile file(QuonTest::sourceDir() + QStringLiteral("/resources/rules/categories.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Broken JSON isn't caught by a check of its own: fromJson() then returns a null document,
    // object() and toArray() give empty values, and collectIds() adds nothing. The check on the
    // next line turns that into a failure.
    collectIds(QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("categories")).toArray(),
               m_known);
    // Has to stay before the next line, which would make the set non-empty whatever the file held.
    QVERIFY(!m_known.isEmpty());
    // "0" and "9000000" are answers the table expects for bookings outside the tax categories, so
    // they have to count as known even if the catalogue doesn't list them. Adding one that is
    // there already does no harm in a set.
    m_known << QStringLiteral("0") << QStringLiteral("9000000");
}

// A typo in the table would make a row wrong whatever the rules do.
void TestShippedRules::tableNamesKnownCategories()
{
    QSet<QString> names;
    for (const Booking& b : table) {
        // A second row with the same name would make the test log ambiguous, since bookings()
        // reports by row name. QVERIFY2 returns from the function at the first failure, so of
        // several mistakes in the table only the first is shown per run.
        QVERIFY2(!names.contains(QString::fromUtf8(b.name)), b.name);
        names.insert(QString::fromUtf8(b.name));
        // Each alternative is checked by itself: "2070512|2071280" has to name two known ids.
        // Otherwise a typo in one half would hide behind the other, because a row passes as soon
        // as either fits.
        for (const QString& id : expectedOf(b))
            QVERIFY2(m_known.contains(id), qPrintable(QStringLiteral("%1: %2").arg(b.name, id)));
    }
    // Keeps the share in rate() meaningful when rows are taken out. With 120 rows, six misses
    // still pass (114 of 120 is exactly 95 %) and a seventh fails; with 20 rows a single miss
    // would use up the whole allowance.
    QVERIFY(std::size(table) >= 120);
}

void TestShippedRules::bookings_data()
{
    // Only the index goes through the data table; bookings() reads the row from the static table
    // again, so a new field in Booking needs no new column. The type has to be int here and in
    // QFETCH, as Qt Test checks it at run time.
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(table)); ++i)
        QTest::newRow(table[i].name) << i;
}

// Every booking gets a category of the catalogue; the sure ones get theirs.
// A misfiled booking that is not sure is only reported here; rate() counts.
void TestShippedRules::bookings()
{
    QFETCH(int, row);
    const Booking& b = table[row];
    // One booking per call, so the answer can't be influenced by others in the same list; rate()
    // covers the case of many at once. value(0) instead of [0] means that an empty result gives a
    // default-constructed item and not an access past the end.
    const QString got = ZorvaneAutokategorization::doAutokategorization({itemOf(b, row)}).value(0).getCategory();
    // Applies to every row, sure or not: a misfiled booking may be tolerated, an id outside
    // m_known never is. An empty string fails here too.
    QVERIFY2(m_known.contains(got), qPrintable(got));
    const QStringList expected = expectedOf(b);
    // No braces are needed around the macro: QVERIFY2 expands to a do-while block, so the else
    // still belongs to this if. On failure it returns from the slot, while qWarning() only writes
    // to the log and lets the row pass.
    if (b.sure)
        QVERIFY2(expected.contains(got), qPrintable(QStringLiteral("%1 instead of %2").arg(got, expected.join('|'))));
    else if (!expected.contains(got))
        qWarning("misfiled: %s (%s / %s): %s instead of %s", b.name, b.person, b.purpose, qPrintable(got), b.expected);
}

// All bookings in one run, as the program files a bank account's bookings.
void TestShippedRules::rate()
{
    QList<KLT::BoxItem> items;
    for (int i = 0; i < int(std::size(table)); ++i)
        items.append(itemOf(table[i], i));
    const QList<KLT::BoxItem> out = ZorvaneAutokategorization::doAutokategorization(items);
    // Has to come before the loop: out[i] is compared with table[i], and a longer result would
    // read past the end of the table. The pairing also relies on the entry returning the bookings
    // in the order they were passed in.
    QCOMPARE(out.size(), items.size());
    int right = 0;
    for (int i = 0; i < out.size(); ++i) {
        // Any of the accepted ids counts as a full hit, so an everyday row is right with 9000000
        // as well as with 0. Sure rows are counted like the rest; a wrong one fails in bookings()
        // and also lowers the share here.
        if (expectedOf(table[i]).contains(out[i].getCategory()))
            ++right;
        else
            qWarning("misfiled: %s: %s instead of %s", table[i].name, qPrintable(out[i].getCategory()),
                     table[i].expected);
    }
    // Without the cast, two integers would be divided and anything short of a full score would
    // come out as 0. The divisor can't be zero: the size check above ties it to the table, which
    // has rows.
    const double share = double(right) / out.size();
    qInfo("%d of %d bookings right (%.1f %%)", right, int(out.size()), 100.0 * share);
    // The limit is inclusive. For a table of 300 rows, 285 right are 0.95 and pass, 284 are about
    // 0.947 and fail.
    QVERIFY2(share >= 0.95, qPrintable(QStringLiteral("only %1 of %2 right").arg(right).arg(out.size())));
}

// A rules file the first release wrote into the home folder (1.0.0 of
// 2024-11-30, here one rule filing everything as not relevant) gives way to
// the shipped rules, so widened rules reach those who have the program already.
void TestShippedRules::previousReleaseIsReplaced()
{
    // Starts with the six characters alone: the QByteArray leaves out the literal's closing null.
    // They are put in here and not streamed, because QDataStream would write a const char* with a
    // length in front and the null behind. Append then makes the stream write after them.
    QByteArray old("ZKTACF");
    QDataStream out(&old, QIODevice::Append);
    // QDataStream writes big-endian unless told otherwise, so this has to come before the first
    // number of more than one byte. With it, 2024 (0x07E8) is stored as E8 07, and 9000000
    // (0x895440) as 40 54 89 00.
    out.setByteOrder(QDataStream::LittleEndian);
    // Version 1.0.0 in three bytes, then day, month and year of the release date. The casts set
    // the width of each field: a plain 0 would be written as a four-byte int and push everything
    // after it out of place. These seven bytes and the six before them make 13.
    out << quint8(1) << quint8(0) << quint8(0) << quint8(30) << quint8(11) << quint16(2024);
    // Follows without gaps or padding, 28 bytes, which brings the whole file to 41. 9000000
    // differs from the 1010256 that the salary row expects, and that is what lets the check below
    // tell which rules were used.
    out << quint16(1) << quint32(9000000) << quint32(0) << quint32(0) << quint32(0) << quint8(0) << quint32(0)
        << quint8(50) << quint16(0) << quint16(0);
    // The same name init() deletes before every test, so the file written here can't carry over to
    // another test of this class.
    const QString path = KLT_ApplicationDirectories::getFilenameInWriteableHomeDir("rules.bin");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // write() may store fewer bytes than asked or return -1, and a cut-off file would be a
    // different case from an old but complete one. The cast is there because QCOMPARE wants both
    // sides of one type, and write() returns qint64.
    QCOMPARE(file.write(old), qint64(old.size()));
    // Closing flushes QFile's buffer, so the entry finds the complete file; it also frees this
    // object to be opened again for reading below.
    file.close();

    // Taken by position, so the first row has to stay one that the old rule would get wrong and
    // that has a single id: the expected text is compared whole, and "a|b" would never match.
    const Booking& salary = table[0];
    QCOMPARE(ZorvaneAutokategorization::doAutokategorization({itemOf(salary, 0)}).value(0).getCategory(),
             QString::fromUtf8(salary.expected));
    // The right category alone would not show what happened to the file, so the disk is checked as
    // well. The file has to exist after the run, or open() fails, and its content has to differ
    // from old. The new bytes aren't compared with anything else, so the test needs no change when
    // the shipped rules do.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() != old);
}

// The .moc file has to be included after this because a class with Q_OBJECT is defined in this
// .cpp and not in a header; it holds the meta-object through which Qt Test finds the private slots
// by name.
QUON_TEST(TestShippedRules)
#include "tst_shippedrules.moc"
