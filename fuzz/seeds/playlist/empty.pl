<playlist id="PL_B" tag="x"></playlist>
