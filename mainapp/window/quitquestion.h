#pragma once
// The window's property set while "Beenden" closes it after its save
// question was answered: the close's preparation asks no second time.
inline constexpr char kQuitSaveAnswered[] = "quitSaveQuestionAnswered";
