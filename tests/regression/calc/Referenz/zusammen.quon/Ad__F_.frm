Ad_[F]\Sts0000_\Sts0003_	Bruttoarbeitslohn	28100,00
Ad_[F]\Sts0000_\Sts0003_	Lohnsteuer	3012,00
