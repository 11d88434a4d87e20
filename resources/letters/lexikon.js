// Short explanations of terms used in the sample letters.
var lexikon = {
    "Einspruch": "Rechtsbehelf gegen einen Steuerbescheid; er ist innerhalb eines Monats nach Bekanntgabe einzulegen.",
    "Aussetzung der Vollziehung": "Der strittige Betrag muss bis zur Entscheidung über den Einspruch nicht gezahlt werden.",
    "Wiedereinsetzung": "Eine versäumte Frist gilt als gewahrt, wenn sie ohne eigenes Verschulden versäumt wurde.",
    "Fristverlängerung": "Die Frist zur Abgabe der Erklärung wird auf Antrag verlängert."
};
