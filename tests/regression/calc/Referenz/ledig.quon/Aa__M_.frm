Aa_[M]\Aa0001_	aa1_Vorname	Erika
Aa_[M]\Aa0001_	aa1_PLZ	10115
Aa_[M]\Aa0001_	aa1_Familienstand	0
