-- Company list of the parameter form: only companies the session's user may see.
-- ifnull: Oracle's || skips a null operand, SQLite's would null the whole text.
SELECT /*PRG# 8469*/ codigo_empresa AS CODIGO_EMPRESA,
       '(' || to_char(codigo_empresa, '09') || ') ' || ifnull(razao_social, '') AS RAZAO_SOCIAL
  FROM main.empresa
 -- The code is shown formatted and the name as text: each must fit its column (see
 -- q_relatorio), checked before the permission, which takes a code that is no number for
 -- one the user may not see.
 WHERE ((codigo_empresa > -1e4 AND codigo_empresa < 1e4
         AND codigo_empresa = CAST(codigo_empresa AS INTEGER))
        OR kerva_tipo_invalido('kerva_fis.empresa.codigo_empresa', codigo_empresa, codigo_empresa))
   AND kerva_permissao_empresa(empresa.codigo_empresa) = 1
   AND (razao_social < x'' OR razao_social IS NULL
        OR kerva_tipo_invalido('kerva_fis.empresa.razao_social', codigo_empresa, razao_social))
 ORDER BY empresa.razao_social NULLS LAST
