#pragma once
// The ids of the assessment check's steps, shared by the wizard and its steps.
namespace KLT {
namespace bescheidpruefung {
enum StepId { StepBescheiddownload = 1, StepBescheidpruefung = 2, StepErgebnispruefung = 3, StepEinspruch = 4 };
// The ways of sending an objection.
enum EinspruchVersandart { UNKNOWN = 0, ELSTER = 1, BRIEF = 2, EMAIL = 3, SENDEDIENST = 4 };
} // namespace bescheidpruefung
} // namespace KLT
