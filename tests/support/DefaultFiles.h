#pragma once
#include <QByteArray>

// The config.cfg a first start writes: the nine defaults under [hdl_dump], CR LF, hdl_config
// naming the hdl_dump.conf at confPath.
inline QByteArray DefaultConfigCfg(const QByteArray& confPath) {
    return "[hdl_dump]\r\n"
           "DefaultISO=\r\n"
           "ClosePS2=0\r\n"
           "TurnOffPC=0\r\n"
           "StandbyPC=0\r\n"
           "TurnOffPS2=0\r\n"
           "IP=192.168.0.10\r\n"
           "StayOnTop=1\r\n"
           "ViewOutput=0\r\n"
           "hdl_config=" +
           confPath + "\r\n";
}

// The hdl_dump.conf that saving the settings window's fresh states writes: its eight lines,
// LF, in key order.
inline QByteArray FreshHdlDumpConf() {
    return "\"auto_throttle\" = \"0\"\n"
           "\"disc_database_file\" = \"\"\n"
           "\"enable_aspi\" = \"yes\"\n"
           "\"last_ip\" = \"192.168.0.10\"\n"
           "\"limit_to_28bit\" = \"yes\"\n"
           "\"partition_naming\" = \"toxicos\"\n"
           "\"target_kbps\" = \"\"\n"
           "\"use_compression\" = \"no\"\n";
}
