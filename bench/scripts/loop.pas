var i, s;
begin
  s := 0;
  for i := 1 to 3000000 do s := (s + i mod 7) mod 1000003;
  Print(s);
end.
