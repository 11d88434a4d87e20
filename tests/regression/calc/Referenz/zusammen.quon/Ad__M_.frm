Ad_[M]\Sts0000_\Sts0003_	Bruttoarbeitslohn	42350,00
Ad_[M]\Sts0000_\Sts0003_	Lohnsteuer	6123,44
Ad_[M]\Sts0000_\Sts0003_	Solidaritaetszuschlag	336,78
