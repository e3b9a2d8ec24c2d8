<?xml version="1.0"?>
<playlist id="PL_A" tag="3">
  <piece id="MUS_A"/>
  <piece id="MUS_B"/>
</playlist>
