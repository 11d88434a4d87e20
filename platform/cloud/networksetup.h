#pragma once
// Whether this installation shares its data over the network, and whether
// this computer is the one that holds them. The installation names it in
// the options (section "Netzwerk": "Datenordner" the shared data folder,
// "Rolle" "Server" on the holding computer); a single-user installation
// has neither.
class kxNetworkSetup
{
public:
    static bool isNetworkSetup();
    static bool isServer();
};
