var flags: array[2000001];
var i, j, count;
begin
  count := 0;
  for i := 2 to 2000000 do flags[i] := True;
  for i := 2 to 2000000 do
    if flags[i] then
    begin
      count := count + 1;
      j := i * i;
      while j <= 2000000 do
      begin
        flags[j] := False;
        j := j + i;
      end;
    end;
  Print(count);
end.
