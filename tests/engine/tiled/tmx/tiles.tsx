<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="tiles" tilewidth="32" tileheight="32" spacing="2" margin="1" tilecount="32" columns="8">
 <image source="sprites/tiles.png" width="272" height="136"/>
 <tile id="0">
  <properties>
   <property name="frame" value="ground_top_left"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Ground"/>
  </properties>
 </tile>
 <tile id="1">
  <properties>
   <property name="frame" value="ground_top"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Ground"/>
  </properties>
 </tile>
 <tile id="2">
  <properties>
   <property name="frame" value="ground_top_right"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Ground"/>
  </properties>
 </tile>
 <tile id="3">
  <properties>
   <property name="frame" value="ground_top_single"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Ground"/>
  </properties>
 </tile>
 <tile id="4">
  <properties>
   <property name="frame" value="ground_left"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Ground"/>
  </properties>
 </tile>
 <tile id="5">
  <properties>
   <property name="frame" value="ground_fill"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Ground"/>
  </properties>
 </tile>
 <tile id="6">
  <properties>
   <property name="frame" value="ground_right"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Ground"/>
  </properties>
 </tile>
 <tile id="7">
  <properties>
   <property name="frame" value="ground_fill_1"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Ground"/>
  </properties>
 </tile>
 <tile id="8">
  <properties>
   <property name="frame" value="ground_bottom_left"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Ground"/>
  </properties>
 </tile>
 <tile id="9">
  <properties>
   <property name="frame" value="ground_bottom"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Ground"/>
  </properties>
 </tile>
 <tile id="10">
  <properties>
   <property name="frame" value="ground_bottom_right"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Ground"/>
  </properties>
 </tile>
 <tile id="11">
  <properties>
   <property name="frame" value="ground_top_1"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Ground"/>
  </properties>
 </tile>
 <tile id="12">
  <properties>
   <property name="frame" value="platform_left"/>
   <property name="oneWay" type="bool" value="true"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Platform"/>
  </properties>
 </tile>
 <tile id="13">
  <properties>
   <property name="frame" value="platform_mid"/>
   <property name="oneWay" type="bool" value="true"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Platform"/>
  </properties>
 </tile>
 <tile id="14">
  <properties>
   <property name="frame" value="platform_right"/>
   <property name="oneWay" type="bool" value="true"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Platform"/>
  </properties>
 </tile>
 <tile id="15">
  <properties>
   <property name="frame" value="platform_stone"/>
   <property name="oneWay" type="bool" value="true"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Platform"/>
  </properties>
 </tile>
 <tile id="16">
  <properties>
   <property name="frame" value="spikes"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Enemy"/>
  </properties>
 </tile>
 <tile id="17">
  <properties>
   <property name="frame" value="water_top"/>
   <property name="solid" type="bool" value="false"/>
   <property name="tag" value="Water"/>
  </properties>
 </tile>
 <tile id="18">
  <properties>
   <property name="frame" value="water_body"/>
   <property name="solid" type="bool" value="false"/>
   <property name="tag" value="Water"/>
  </properties>
 </tile>
 <tile id="19">
  <properties>
   <property name="frame" value="crate"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Breakable"/>
  </properties>
 </tile>
 <tile id="20">
  <properties>
   <property name="frame" value="brick"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Ground"/>
  </properties>
 </tile>
 <tile id="21">
  <properties>
   <property name="frame" value="brick_top"/>
   <property name="solid" type="bool" value="true"/>
   <property name="tag" value="Ground"/>
  </properties>
 </tile>
 <tile id="26">
  <properties>
   <property name="frame" value="deco_grass"/>
   <property name="solid" type="bool" value="false"/>
   <property name="tag" value="Untagged"/>
  </properties>
 </tile>
 <tile id="27">
  <properties>
   <property name="frame" value="deco_thistle"/>
   <property name="solid" type="bool" value="false"/>
   <property name="tag" value="Untagged"/>
  </properties>
 </tile>
 <tile id="28">
  <properties>
   <property name="frame" value="deco_flowers"/>
   <property name="solid" type="bool" value="false"/>
   <property name="tag" value="Untagged"/>
  </properties>
 </tile>
 <tile id="29">
  <properties>
   <property name="frame" value="deco_bush"/>
   <property name="solid" type="bool" value="false"/>
   <property name="tag" value="Untagged"/>
  </properties>
 </tile>
 <tile id="30">
  <properties>
   <property name="frame" value="deco_mushroom"/>
   <property name="solid" type="bool" value="false"/>
   <property name="tag" value="Untagged"/>
  </properties>
 </tile>
 <tile id="31">
  <properties>
   <property name="frame" value="deco_rock"/>
   <property name="solid" type="bool" value="false"/>
   <property name="tag" value="Untagged"/>
  </properties>
 </tile>
</tileset>
