Aa_[M]\Aa0001_	aa1_Vorname	Erika
Aa_[M]\Aa0001_	aa1_PLZ	10115
Aa_[M]\Aa0001_	aa1_Familienstand	1
Aa_[M]\Aa0001_	aa1_Veranlagungsart	1
Aa_[M]\Aa0006_	aa6_Vorname	Max
Aa_[M]\Aa0006_	aa6_Religion	rk
